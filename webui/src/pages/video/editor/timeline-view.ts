import { createContext, useContext } from "react";

// The timeline's scrolling element, which the waveform tiles watch to draw only near the view.
export const TimelineViewContext = createContext<HTMLElement | null>(null);

export const useTimelineView = () => useContext(TimelineViewContext);
