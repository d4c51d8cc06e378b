// What the render asks of the web view's video encoder beyond Mediabunny's own choice. Measured in
// this web view, whose H.264 encoder (x264 behind GStreamer) writes its options into its stream:
// - the High profile rather than the Constrained Baseline that Mediabunny picks for every WebKit.
//   The encoder then codes with CABAC and 8×8 transforms, and at the same bits a frame gains about
//   half a decibel and a key frame two (its rate buffer holds one frame's share of the bitrate, so
//   key frames come out no larger than the others). The latency and bitrate modes change nothing
//   here: the encoder keeps its real-time options and a constant bitrate whatever they say.
// - the bitrate divided as the encoder's pace asks (avc-timing.ts).
const avcProfile = /^avc1\.[0-9a-f]{4}([0-9a-f]{2})$/i;

export function tuneVideoConfig(config: VideoEncoderConfig, bitrateScale: number): void {
  const avc = avcProfile.exec(config.codec);
  if (avc) config.codec = `avc1.6400${avc[1]}`;
  if (config.bitrate) config.bitrate = Math.max(1, Math.round(config.bitrate * bitrateScale));
}
