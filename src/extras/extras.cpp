/*
 * Hands each story report to the observers in the order they were added; observers_ owns them,
 * while readState_ and speech_ are plain pointers to two of those same objects, good only while
 * the list keeps them.
 */
#include "extras/extras.h"

#include "extras/read_state.h"
#include "extras/speech.h"
#include "extras/translation.h"

namespace extras {

Extras::Extras() = default;
Extras::~Extras() = default;

void Extras::observe(std::unique_ptr<StoryObserver> observer) {
    // A null observer is dropped here, so the loops below can call through each pointer unchecked.
    if (observer) observers_.push_back(std::move(observer));
}

void Extras::shown(const ShownText& text) {
    for (const auto& observer : observers_) observer->shown(text);
}

void Extras::chosen(int record, int n, const std::string& caption) {
    for (const auto& observer : observers_) observer->chosen(record, n, caption);
}

void Extras::at(int record, const std::string& label) {
    for (const auto& observer : observers_) observer->at(record, label);
}

void Extras::revisited(const ShownText& text) {
    for (const auto& observer : observers_) observer->revisited(text);
}

void Extras::closing() {
    for (const auto& observer : observers_) observer->closing();
}

bool Extras::isRead(std::string_view original) const { return readState_ && readState_->isRead(original); }

void Extras::useReadState(std::unique_ptr<ReadState> state) {
    // Taken before the move, which leaves state empty; a null state clears the pointer and adds no
    // observer.
    readState_ = state.get();
    observe(std::move(state));
}

void Extras::useSpeech(std::unique_ptr<Speech> speech) {
    speech_ = speech.get();
    observe(std::move(speech));
}

bool Extras::speaking() const { return speech_ && speech_->speaking(); }

void Extras::setTranslation(std::shared_ptr<const Translation> translation) { translation_ = std::move(translation); }

}  // namespace extras
