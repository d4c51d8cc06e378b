// How a page's form reaches its route action. The router hands an action the submission as a
// request, and this host's web view cannot read back a request whose body is a form holding a
// file ("Unable to read form data blob"). So the form's data is taken at submit and kept here,
// the submission carries only its token, and the action takes the data back by that token.
import type { FormEvent } from "react";
import { useFormAction, useSubmit, type SubmitOptions } from "react-router";

const tokenName = "heldForm";
const held = new Map<string, FormData>();
let lastToken = 0;

function hold(data: FormData): Record<string, string> {
  const token = String(++lastToken);
  held.set(token, data);
  return { [tokenName]: token };
}

// The action's side: the form held at submit, or, for a form the router sent itself (one that
// carries no file), the request's own form data.
export async function submittedForm(request: Request): Promise<FormData> {
  if (!request.headers.get("Content-Type")?.startsWith("application/json")) return request.formData();
  const body = (await request.json()) as Record<string, unknown> | null;
  const token = body?.[tokenName];
  const data = typeof token === "string" ? held.get(token) : undefined;
  if (!data) throw new Error("The submitted form is no longer held.");
  held.delete(token as string);
  return data;
}

// Sends a form to a route action, its files included, as the router's own form would.
export function useFormSubmit() {
  const submit = useSubmit();
  return (form: HTMLFormElement, options: Omit<SubmitOptions, "encType"> = {}, submitter?: HTMLElement | null) =>
    submit(hold(submitter ? new FormData(form, submitter) : new FormData(form)), {
      method: "post",
      ...options,
      encType: "application/json",
    });
}

// The submit handler of a router form whose fields may hold a file; it posts to the form's
// route, as the router's form does.
export function useFormSubmitHandler() {
  const send = useFormSubmit();
  const action = useFormAction();
  return (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    void send(event.currentTarget, { action }, (event.nativeEvent as SubmitEvent).submitter);
  };
}
