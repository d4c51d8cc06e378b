import type { ActionError } from "./api";

// The refusal of one field, shown under it.
export function fieldErrorOf(result: ActionError | undefined) {
  return (field: string) => (result?.field === field ? result.error : undefined);
}

// Any refusal that no shown field takes goes to the alert at the top of the form.
export function formErrorOf(result: ActionError | undefined, fields: readonly string[]) {
  return result && !(result.field && fields.includes(result.field)) ? result.error : undefined;
}
