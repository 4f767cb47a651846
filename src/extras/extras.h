#pragma once
// What the game holds of the extras: the observers it reports to, and the translation it looks its texts up
// in. Empty, it changes nothing: no observer sees anything and every text is the original.

#include <memory>
#include <string_view>
#include <vector>

#include "extras/forwarding.h"
#include "extras/story_observer.h"

namespace extras {

class ReadState;
class Speech;
class Translation;

class Extras final : public StoryObserver {
public:
    Extras();
    ~Extras() override;
    Extras(const Extras&) = delete;
    Extras& operator=(const Extras&) = delete;

    // One more observer; each sees the reports from then on, in the order they were added.
    void observe(std::unique_ptr<StoryObserver> observer);
    // Whether anyone listens: a report that costs work to make can be left out when not.
    bool observed() const { return !observers_.empty(); }

    void shown(const ShownText& text) override;
    void chosen(int record, int n, const std::string& caption) override;
    void at(int record, const std::string& label) override;
    void revisited(const ShownText& text) override;
    void closing() override;

    // Which texts this player has read (one more observer); nullptr while none is kept, when every text
    // counts as unread.
    const ReadState* readState() const { return readState_; }
    // The original text (UTF-8) was shown to this player before, as the read state has it.
    bool isRead(std::string_view original) const;
    void useReadState(std::unique_ptr<ReadState> state);
    // The speech extra, one of the observers, when there is one.
    void useSpeech(std::unique_ptr<Speech> speech);
    Speech* speech() const { return speech_; }
    // The line on screen is still being spoken (auto-forward waits for it); false without speech.
    bool speaking() const;
    // How skip and auto-forward go (the settings skip and auto-delay).
    ForwardSettings forwarding;

    // The translation the shown text is looked up in (--translation); nullptr for the original text.
    const Translation* translation() const { return translation_.get(); }
    void setTranslation(std::shared_ptr<const Translation> translation);

private:
    std::vector<std::unique_ptr<StoryObserver>> observers_;
    std::shared_ptr<const Translation> translation_;
    ReadState* readState_ = nullptr;
    Speech* speech_ = nullptr;
};

}  // namespace extras
