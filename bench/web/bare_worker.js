// The bare page's worker: a white screen of pixels, sent at once.
const pixels = new Uint8ClampedArray(640 * 240 * 4).fill(255);
postMessage(pixels.buffer, [pixels.buffer]);
