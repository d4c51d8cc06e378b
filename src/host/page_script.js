// Runs on app://localhost before the page's own scripts. The host appends the call with
// its settings: the window label, the api base address, the machine's hardware H.264 encoders
// and the name of the drop event.
(config) => {
  "use strict";
  const channel = window.webkit.messageHandlers.morvaneHost;
  const invoke = (operation, args = {}) => channel.postMessage({ operation: String(operation), args });
  Object.defineProperty(window, "morvaneHost", {
    value: Object.freeze({
      label: config.label,
      apiBase: config.apiBase,
      hardwareEncoders: Object.freeze([...config.hardwareEncoders]),
      invoke,
    }),
    enumerable: true,
  });

  // The first VideoEncoder kills the web process unless GStreamer has started on the main
  // thread before it.
  document.createElement("video").canPlayType("video/mp4");

  // This web view hands a desktop drop to the page with no files, so the host takes the drop
  // itself and the files reach the page's drop handling from here.
  const transferOf = (files) => {
    const transfer = new DataTransfer();
    for (const file of files) transfer.items.add(file);
    if (transfer.files.length === files.length) return transfer;
    return {
      files, items: files.map((file) => ({ kind: "file", type: file.type, getAsFile: () => file })),
      types: ["Files"], dropEffect: "copy", effectAllowed: "all",
      getData: () => "", setData: () => {}, clearData: () => {}, setDragImage: () => {},
    };
  };
  const readDropped = async (file) => {
    const response = await fetch(file.url);
    if (!response.ok) throw new Error(`cannot read the dropped file ${file.name}`);
    return new File([await response.blob()], file.name, { type: file.type, lastModified: file.lastModified });
  };
  const deliverDrop = async ({ x, y, files }) => {
    const transfer = transferOf(await Promise.all(files.map(readDropped)));
    const target = document.elementFromPoint(x, y) ?? document.body;
    for (const type of ["dragenter", "dragover", "drop"]) {
      const event = new DragEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y });
      Object.defineProperty(event, "dataTransfer", { value: transfer });
      target.dispatchEvent(event);
    }
  };
  window.addEventListener(config.dropEvent, (event) => {
    deliverDrop(event.detail).catch((error) => console.error(error));
  });
}
