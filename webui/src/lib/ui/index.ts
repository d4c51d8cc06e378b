// The interface kit: every page builds from these.
export { cx } from "./cx";
export { Button, Spinner, SymbolButton, backLinkClass, primaryLinkClass, secondaryLinkClass, type ButtonProps, type ButtonVariant } from "./buttons";
export {
  FieldMessage,
  RequiredMark,
  Input,
  TextArea,
  checkboxClass,
  inputClass,
  inputErrorClass,
  labelClass,
  type InputProps,
  type TextAreaProps,
} from "./fields";
export { Alert, type Tone } from "./messages";
export { PageHeader, cardClass } from "./layout";
export { Avatar, initials } from "./avatar";
export { Badge } from "./badge";
export { Modal, type ModalProps } from "./modal";
export { ConfirmProvider, useConfirm, type Confirm } from "./confirm";
export { ImageField, type ImageFieldProps } from "./image-field";
export { CollapsibleSection, type CollapsibleSectionProps } from "./collapsible-section";
export { useDismiss } from "./dismiss";
export { ignoreEnter, ignoreEnterInFields } from "./enter-key";
