#pragma once
// The composition root's choice of adapters: which library serves each of the toolkit's interfaces, and
// which sink each sound output plays through. The player and morvane-scn build their set here; the tests
// build their own (tests/test_support.h).

#include <memory>

#include "extras/translation.h"
#include "platform/window/services.h"

namespace morvane {

// Installs the CP932 codec over iconv for the process (text_codec.h says why it is installed, not handed).
void installCharsetCodec();
platform::PictureDecoders pictureDecoders();
// PO files through libgettextpo, other charsets through iconv.
extras::CatalogueReaders catalogueReaders();
// Starts reading the installed fonts' configuration in the background.
void warmUpFonts();
// FluidSynth for the music, SDL's wave reader for the effects; the SDL audio device for the Device output,
// the toolkit's recording and no output for the others.
platform::AudioServices audioServices();
// Everything a host needs: the installed fonts, pictures through the cache given (a new one when none is)
// and the audio services.
platform::ToolkitServices toolkitServices(std::shared_ptr<platform::PictureCache> pictures = {});

}  // namespace morvane
