/*
 * Chooses the concrete library behind each of the toolkit's interfaces. toolkitServices gathers
 * most of the choices into one value, taking its sound from audioServices and, when it has to make
 * a picture cache, its decoders from pictureDecoders. The codec and font calls return nothing and
 * stand apart from that value.
 */
#include "app/adapter_set.h"

#include "backends/adapters.h"

namespace morvane {

void installCharsetCodec() { platform::installCp932Codec(platform::iconvCp932()); }

platform::PictureDecoders pictureDecoders() { return platform::codecs::libraryDecoders(); }

void warmUpFonts() { platform::warmUpFonts(); }

platform::AudioServices audioServices() {
    platform::AudioServices services;
    services.loadSynthesizer = platform::loadSynthesizer;
    services.decodeWave = platform::decodeWave;
    services.makeSink = [](platform::AudioOptions::Output output,
                           platform::Mixer& mixer) -> std::unique_ptr<platform::AudioSink> {
        if (output == platform::AudioOptions::Output::Device) return platform::openAudioDevice(mixer);
        return platform::makeOwnAudioSink(output, mixer);
    };
    return services;
}

extras::CatalogueReaders catalogueReaders() {
    extras::CatalogueReaders readers;
    readers.readPo = extras::readPoFile;
    readers.toUtf8 = extras::convertToUtf8;
    return readers;
}

platform::ToolkitServices toolkitServices(std::shared_ptr<platform::PictureCache> pictures) {
    platform::ToolkitServices services;
    // Only the address is kept, so the font object has to outlive whatever uses these services.
    services.fonts = &platform::systemFonts();
    // A cache handed in keeps the decoders it was made with.
    services.pictures = pictures ? std::move(pictures) : std::make_shared<platform::PictureCache>(pictureDecoders());
    services.audio = audioServices();
    services.writePng = platform::writePng;
    services.askFolder = platform::askForFolder;
    return services;
}

}  // namespace morvane
