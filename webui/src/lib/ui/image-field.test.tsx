import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ImageField } from "./image-field";

function fileOf(size: number, type: string, name = "picture") {
  const file = new File(["x"], name, { type });
  Object.defineProperty(file, "size", { value: size });
  return file;
}

function choose(file: File) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, "files", { value: [file], configurable: true });
  fireEvent.change(input);
}

const fileInput = () => document.querySelector<HTMLInputElement>('input[type="file"]')!;
const preview = () => document.querySelector("img");
const removeFlag = () => document.querySelector<HTMLInputElement>('input[type="hidden"][name="removeImage"]');

let made = 0;
beforeEach(() => {
  made = 0;
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => `blob:http://app.localhost/${++made}`);
  vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("ImageField", () => {
  it("shows the stored picture from its api address, loaded for cross-origin use", () => {
    render(<ImageField label="Image" name="image" removeName="removeImage" initialUrl="http://api.test/channels/c/image?v=1" />);
    expect(preview()?.getAttribute("src")).toBe("http://api.test/channels/c/image?v=1");
    expect(preview()?.crossOrigin).toBe("anonymous");
    expect(screen.getByText("Replace…")).toBeTruthy();
  });

  it.each([
    ["a PDF", fileOf(1000, "application/pdf"), "Only PNG, JPEG, WebP and GIF are supported."],
    ["a picture one byte over 2 MB", fileOf(2_097_153, "image/png"), "The image is too large (maximum 2 MB)."],
  ])("refuses %s before sending and empties the input", (_, file, message) => {
    render(<ImageField label="Image" name="image" removeName="removeImage" />);
    const before = fileInput();
    choose(file);
    expect(screen.getByText(message)).toBeTruthy();
    expect(fileInput()).not.toBe(before);
    expect(fileInput().files?.length ?? 0).toBe(0);
    expect(preview()).toBeNull();
  });

  it("takes a picture of exactly 2 MB and previews it from a blob: address", () => {
    render(<ImageField label="Image" name="image" removeName="removeImage" error="The backend said no." />);
    choose(fileOf(2_097_152, "image/webp"));
    expect(preview()?.getAttribute("src")).toBe("blob:http://app.localhost/1");
    expect(screen.queryByText("The image is too large (maximum 2 MB).")).toBeNull();
  });

  it("removing asks to drop the stored picture and releases the preview's address", () => {
    const { unmount } = render(
      <ImageField label="Image" name="image" removeName="removeImage" initialUrl="http://api.test/i.png" />,
    );
    choose(fileOf(10, "image/png"));
    fireEvent.click(screen.getByRole("button", { name: "Remove image" }));
    expect(preview()).toBeNull();
    expect(removeFlag()?.value).toBe("1");
    expect(screen.getByText("No image")).toBeTruthy();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:http://app.localhost/1");
    // A new choice after removing keeps the stored picture's place for the new one.
    choose(fileOf(10, "image/gif"));
    expect(removeFlag()).toBeNull();
    unmount();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:http://app.localhost/2");
  });

  it("shows its own refusal over the given error", () => {
    render(<ImageField label="Image" name="image" removeName="removeImage" error="The backend said no." />);
    expect(screen.getByText("The backend said no.")).toBeTruthy();
    choose(fileOf(10, "text/html"));
    expect(screen.queryByText("The backend said no.")).toBeNull();
    expect(screen.getByText("Only PNG, JPEG, WebP and GIF are supported.")).toBeTruthy();
  });
});
