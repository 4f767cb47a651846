#pragma once
// What the game holds of the extras: the observers it reports to, and the translation it looks its texts up
// in. Empty, it changes nothing: no observer sees anything and every text is the original.

#include <memory>
#include <vector>

#include "extras/story_observer.h"

namespace extras {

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

    // The translation the shown text is looked up in (--translation); nullptr for the original text.
    const Translation* translation() const { return translation_.get(); }
    void setTranslation(std::shared_ptr<const Translation> translation);

private:
    std::vector<std::unique_ptr<StoryObserver>> observers_;
    std::shared_ptr<const Translation> translation_;
};

}  // namespace extras
