/*
 * The recording panel's microphone tap: an audio worklet that hands each block of the
 * microphone's samples (one Float32Array per channel) to the page, which converts and
 * sends them to the client while a recording is under way.
 */
class MorvaneCapture extends AudioWorkletProcessor {
    process(inputs) {
        const input = inputs[0];
        if (input && input.length) this.port.postMessage(input.map((channel) => channel.slice()));
        return true;
    }
}
registerProcessor('morvane-capture', MorvaneCapture);
