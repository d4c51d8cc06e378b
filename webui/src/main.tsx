import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <main className="p-6 font-sans text-2xl">Morvane</main>
  </StrictMode>,
);
