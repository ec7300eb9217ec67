/*
 * Resolves the decoder table once, because the static's initialiser runs a single time. A missing
 * module therefore warns once, and null is returned on every later call.
 */
#include "ScanComponent/DecoderModule.h"

#include "platform/Logger.h"
#include "platform/Module.h"

namespace morvane {

const MorvaneDecoders* decoderModule() {
    static const MorvaneDecoders* const decoders = [] {
        std::string error;
        void* symbol = moduleSymbol(kDecodeModuleName, kDecodersSymbol, error);
        if (!symbol)
            Logger::warn("no picture can be decoded: " + error);
        return static_cast<const MorvaneDecoders*>(symbol);
    }();
    return decoders;
}

} // namespace morvane
