import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { numberFieldValue, timeFieldValue } from "./field-values";
import { NumberField } from "./NumberField";
import { TimeField } from "./TimeField";

afterEach(cleanup);

describe("number field values", () => {
  it.each([
    ["", 0, 500, null],
    ["abc", 0, 500, null],
    ["Infinity", undefined, undefined, null],
    ["600", 5, 500, 500],
    ["2", 5, 500, 5],
    ["-20", undefined, undefined, -20],
    // A maximum alone does not clamp.
    ["150", undefined, 100, 150],
    ["150", 0, undefined, 150],
  ])("%j within %s..%s gives %s", (text, min, max, expected) => {
    expect(numberFieldValue(text, min, max)).toBe(expected);
  });
});

describe("time field values", () => {
  it.each([
    ["1:05.5", 100, 65.5],
    ["7", 100, 7],
    ["3:20", 100, 100],
    ["soon", 100, null],
    ["", 100, null],
  ])("%j with a duration of %s gives %s", (text, duration, expected) => {
    expect(timeFieldValue(text, duration)).toBe(expected);
  });
});

describe("the fields in the page's form", () => {
  it("a number field reports clamped numbers, ignores text, and Enter sends no form", () => {
    const onChange = vi.fn();
    const onSubmit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(event) => onSubmit(event.nativeEvent)}>
        <NumberField label="Scale" value={100} min={5} max={500} onChange={onChange} />
      </form>,
    );
    const field = screen.getByLabelText("Scale");
    fireEvent.change(field, { target: { value: "600" } });
    fireEvent.change(field, { target: { value: "" } });
    expect(onChange.mock.calls).toEqual([[500]]);
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("a time field commits on Enter or blur, and gives back its value for text that is no time", () => {
    const onCommit = vi.fn();
    render(<TimeField label="From" value={3} duration={10} onCommit={onCommit} />);
    const field = screen.getByLabelText("From") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "later" } });
    expect(field.value).toBe("later");
    fireEvent.blur(field);
    expect(field.value).toBe("0:03.0");
    fireEvent.change(field, { target: { value: "0:12" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onCommit.mock.calls).toEqual([[10]]);
  });
});
