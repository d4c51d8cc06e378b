import { createContext, useContext } from "react";
import { everything, type DrawnRange } from "./scroll-window";

// The timeline's scrolling element, which the waveform tiles watch to draw only near the view.
export const TimelineViewContext = createContext<HTMLElement | null>(null);

export const useTimelineView = () => useContext(TimelineViewContext);

// The part of the content that is drawn, in content pixels.
export const TimelineDrawnContext = createContext<DrawnRange>(everything);

export const useTimelineDrawn = () => useContext(TimelineDrawnContext);
