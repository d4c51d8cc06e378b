import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, Form, RouterProvider } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { submittedForm, useFormSubmitHandler } from "./submitted-form";

function PictureForm() {
  const onSubmit = useFormSubmitHandler();
  return (
    <Form method="post" encType="multipart/form-data" onSubmit={onSubmit}>
      <input name="name" defaultValue="Delta" />
      <input type="file" name="image" aria-label="picture" />
      <button type="submit">Send</button>
    </Form>
  );
}

function renderForm(action: (request: Request) => Promise<void>) {
  const router = createMemoryRouter(
    [
      {
        path: "/channels/new",
        action: async ({ request }) => {
          await action(request);
          return null;
        },
        Component: PictureForm,
      },
    ],
    { initialEntries: ["/channels/new"] },
  );
  render(<RouterProvider router={router} />);
}

function choose(file: File) {
  (screen.getByLabelText("picture") as HTMLInputElement).files = [file] as unknown as FileList;
}

beforeEach(() => {
  // As in this host's web view, which cannot read back a request body holding a file.
  vi.spyOn(Request.prototype, "formData").mockRejectedValue(
    new DOMException("Unable to read form data blob", "InvalidStateError"),
  );
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

it("the action gets the form's fields and its chosen file, and the submission only once", async () => {
  const picture = new File(["png"], "a/b 🎬.png", { type: "image/png" });
  const received: FormData[] = [];
  let again: unknown;
  renderForm(async (request) => {
    const copy = request.clone();
    received.push(await submittedForm(request));
    again = await submittedForm(copy).catch((error: unknown) => error);
  });
  choose(picture);
  fireEvent.click(screen.getByRole("button", { name: "Send" }));
  await waitFor(() => expect(received).toHaveLength(1));
  expect(received[0].get("name")).toBe("Delta");
  expect(received[0].get("image")).toBe(picture);
  expect(again).toBeInstanceOf(Error);
});

it("a form the router sent itself is read from the request", async () => {
  vi.restoreAllMocks();
  const request = new Request("http://app.localhost/settings", {
    method: "POST",
    body: new URLSearchParams({ baseFolder: "/home/me/Channels", whisperModel: "small" }),
  });
  const form = await submittedForm(request);
  expect([...form.entries()]).toEqual([
    ["baseFolder", "/home/me/Channels"],
    ["whisperModel", "small"],
  ]);
});
