/*
 * Builds a list of entries from the story's reports and draws a page of them over the window,
 * steered by input that comes here before the game. shown() and chosen() add the entries; input()
 * opens the page and moves two indices, lit_ for the marked entry and bottom_ for the last one on
 * the page, from which topWhole() works out the first. Layouts are made on first need and kept in
 * laid_, which runs in step with entries_. A change to the page raises version_, and the picture
 * is drawn again only when asked for while drawn_ differs. An open page has at least one entry,
 * and the movements keep lit_ at or before bottom_.
 */
#include "extras/backlog.h"

#include <algorithm>

#include "extras/text_hook.h"
#include "platform/text/font.h"
#include "platform/text/text_codec.h"
#include "platform/text/text_language.h"
#include "platform/text/text_layout.h"
#include "platform/window/controls.h"
#include "platform/window/host.h"
#include "platform/window/key_codes.h"
#include "platform/window/widgets.h"

namespace extras {

namespace {

using platform::InputEvent;
using platform::Pixel;
namespace SystemColor = platform::SystemColor;

// The text window's face and colours: its 18-point Gothic in the window text colour on the window colour,
// its sunken border; the choice lit red as the game lights a choice, the choice taken in the marker's colour
// and the original in the grey of the window's shadows.
const platform::FontSpec kTextFace{u"ＭＳ ゴシック", 18, false, false, 128};
const platform::FontSpec kOriginalFace{u"ＭＳ ゴシック", 13.5, false, false, 128};
constexpr Pixel kLit = platform::rgb(255, 0, 0);
constexpr int kBorder = 2;
constexpr int kPad = 6;       // between the border and the text
constexpr int kGap = 8;       // between two entries
constexpr char16_t kChoiceMark[] = u"→ ";
constexpr char16_t kOlderMark[] = u"▲";

}  // namespace

Backlog::Backlog(platform::Host& host, BacklogOptions options, std::function<void(const ShownText&)> revisit)
    : host_(host), options_(options), revisit_(std::move(revisit)) {
    // The filter and the overlay both hold a pointer to this object, which is why the destructor
    // has to take them back.
    host_.loop().inputFilter = [this](const InputEvent& e, bool nested) { return input(e, nested); };
    host_.setOverlay(this);
}

Backlog::~Backlog() {
    // An open page still holds the timers: without this release they would stay held after the
    // backlog is gone.
    if (open_) host_.loop().holdTimers(false);
    host_.loop().inputFilter = nullptr;
    // Another overlay may have taken the place since, and that one is left alone.
    if (host_.overlay() == this) host_.setOverlay(nullptr);
}

void Backlog::add(BacklogEntry entry) {
    entries_.push_back(std::move(entry));
    laid_.emplace_back();
    // The max keeps the entry just added even with a limit of 0, so the list is never emptied
    // again. With a limit of 1000 the 1001st entry drops the first, its layout goes too, and both
    // indices move down by one to stay on the same entries.
    while (entries_.size() > std::max<size_t>(options_.limit, 1)) {
        entries_.pop_front();
        laid_.pop_front();
        // An entry can only come while the game runs, so open the page just keeps its entries.
        if (lit_ > 0) --lit_;
        if (bottom_ > 0) --bottom_;
    }
}

void Backlog::shown(const ShownText& text) {
    if (text.kind == "text" || text.kind == "choices" || text.kind == "credits") {
        current_ = text;
        hasCurrent_ = true;
    }
    // Kept apart from current_, which a later text replaces, so that chosen() can still look up
    // the captions.
    if (text.kind == "choices") lastChoices_ = text;
    if (text.kind != "text") return;
    BacklogEntry entry;
    entry.record = text.record;
    entry.label = text.label;
    entry.text = platform::fromUtf8(text.text);
    // An original equal to the shown text is left out, or the page would print the same words
    // twice.
    if (text.hasOriginal && text.original != text.text) entry.original = platform::fromUtf8(text.original);
    add(std::move(entry));
}

void Backlog::chosen(int record, int n, const std::string& caption) {
    (void)n;
    BacklogEntry entry;
    entry.choice = true;
    entry.record = record;
    entry.text = platform::fromUtf8(caption);
    // The captions offered are those of the last choices shown; the original goes with the caption taken.
    if (lastChoices_.record == record && lastChoices_.hasOriginal) {
        entry.label = lastChoices_.label;
        const auto& offered = lastChoices_.choices;
        const auto it = std::find(offered.begin(), offered.end(), caption);
        const size_t k = size_t(it - offered.begin());
        // The position among the offered captions picks the original: the second caption taken
        // gives originalChoices[1]. The list of originals may be shorter, so the index is checked
        // first.
        if (it != offered.end() && k < lastChoices_.originalChoices.size() && lastChoices_.originalChoices[k] != caption)
            entry.original = platform::fromUtf8(lastChoices_.originalChoices[k]);
    } else if (lastChoices_.record == record) {
        entry.label = lastChoices_.label;
    }
    add(std::move(entry));
}

bool Backlog::openAtNewest() {
    if (open_) return true;
    if (entries_.empty()) return false;
    open_ = true;
    lit_ = bottom_ = entries_.size() - 1;
    host_.loop().holdTimers(true);
    // The picture kept from an earlier opening may lack entries added since, so it has to count as
    // out of date.
    touch();
    return true;
}

void Backlog::shut() {
    if (!open_) return;
    open_ = false;
    host_.loop().holdTimers(false);
    touch();
}

bool Backlog::input(const InputEvent& e, bool nested) {
    using K = InputEvent::Kind;
    const bool ctrl = (e.shift & platform::ShiftMaskCtrl) != 0, alt = (e.shift & platform::ShiftMaskAlt) != 0;
    // Handled before the test for an open page, so it works in both states. The key is taken even
    // when there is nothing to copy.
    if (e.kind == K::KeyDown && e.key == platform::KeyC && ctrl && !alt) {
        const std::string text = copyText();
        if (!text.empty()) host_.setClipboardText(text);
        return true;
    }
    if (!open_) {
        const bool opens = (e.kind == K::Wheel && e.wheel > 0) ||
                           (e.kind == K::KeyDown && !ctrl && !alt &&
                            (e.key == platform::KeyPageUp || e.key == platform::KeyL));
        if (!opens || entries_.empty()) return false;
        // Inside a handler of the game that processes pending events it opens once that handler is done,
        // so that the handler's own work does not happen under it.
        // A wheel turned by more than one notch opens on the first and goes back by the others.
        const int further = e.kind == K::Wheel ? e.wheel - 1 : 0;
        // A wheel value of 3 opens at the newest entry and then goes back two; a key only opens.
        // lightOlder() stops by itself at the oldest entry.
        auto openAndTurn = [this, further] {
            if (!openAtNewest()) return;
            for (int n = 0; n < further; ++n) lightOlder();
        };
        if (nested) host_.loop().postTask(openAndTurn);
        else openAndTurn();
        return true;
    }
    switch (e.kind) {
    case K::Wheel:
        for (int n = 0; n < e.wheel; ++n) lightOlder();
        // wheelNewer() may close the page partway through the notches, and the rest are then
        // dropped.
        for (int n = 0; n < -e.wheel && open_; ++n) wheelNewer();
        break;
    case K::MouseMove:
        if (auto n = entryAt(e.x, e.y); n && *n != lit_) {
            // An entry cut off at the top can be lit this way too; bottom_ stays, so the page does
            // not scroll under the pointer.
            lit_ = *n;
            touch();
        }
        break;
    // Closing on the release means this event is still taken; closing on the press would let the
    // release through to the game.
    case K::MouseUp:
        shut();
        break;
    case K::KeyDown:
        switch (e.key) {
        case platform::KeyUp: lightOlder(); break;
        case platform::KeyDown: lightNewer(); break;
        case platform::KeyPageUp: pageOlder(); break;
        case platform::KeyPageDown: pageNewer(); break;
        case platform::KeyEscape: shut(); break;
        case platform::KeyReturn:
            if (revisit_) {
                const BacklogEntry& entry = entries_[lit_];
                ShownText again;
                // shown() ignores this kind, so an entry sent out again would not be recorded a
                // second time.
                again.kind = "history";
                again.record = entry.record;
                again.label = entry.label;
                again.text = platform::toUtf8(entry.text);
                again.hasOriginal = !entry.original.empty();
                again.original = platform::toUtf8(entry.original);
                revisit_(again);
            }
            break;
        default: break;
        }
        break;
    default:
        break;
    }
    return true;  // while it is open the game sees nothing
}

void Backlog::lightOlder() {
    if (!open_ || lit_ == 0) return;
    // The page scrolls back only until the lit entry is whole on it. This ends at the latest with
    // bottom_ equal to lit_, since topWhole() never returns more than its argument.
    --lit_;
    while (topWhole(bottom_) > lit_) --bottom_;
    touch();
}

void Backlog::lightNewer() {
    if (!open_ || lit_ + 1 >= entries_.size()) return;
    ++lit_;
    bottom_ = std::max(bottom_, lit_);
    touch();
}

void Backlog::wheelNewer() {
    if (open_ && lit_ + 1 >= entries_.size()) return shut();
    lightNewer();
}

// Goes in two steps. With entries 15 to 20 on the page and 20 lit, the first press lights 15; the
// next makes 14 the bottom entry and lights the top of that page.
void Backlog::pageOlder() {
    if (!open_) return;
    const size_t top = topWhole(bottom_);
    if (lit_ > top) {
        lit_ = top;
    } else if (top > 0) {
        bottom_ = top - 1;
        lit_ = topWhole(bottom_);
    } else {
        return;
    }
    touch();
}

void Backlog::pageNewer() {
    if (!open_) return;
    const size_t last = entries_.size() - 1;
    if (lit_ < bottom_) {
        lit_ = bottom_;
    } else if (bottom_ >= last) {
        return shut();
    } else {
        // The page that starts after this one.
        const size_t top = bottom_ + 1;
        // Grows the page for as long as everything from top to b + 1 still fits whole. If the
        // bottom was 14 and 15 to 19 fit together, b ends at 19. A first entry taller than the
        // page stays alone with b equal to top.
        size_t b = top;
        while (b < last && topWhole(b + 1) <= top) ++b;
        bottom_ = lit_ = b;
    }
    touch();
}

std::string Backlog::copyText() const {
    if (open_) return platform::toUtf8(entries_[lit_].text);
    return hasCurrent_ ? textHookPlain(current_) : std::string();
}

int Backlog::innerHeight() const { return options_.area.h - 2 * (kBorder + kPad); }

// Each entry is laid out once and the result kept, so a change of width, language or options would
// need laid_ cleared.
const Backlog::Laid& Backlog::laid(size_t n) const {
    std::optional<Laid>& slot = laid_[n];
    if (slot) return *slot;
    // render() uses both fonts without a check, relying on its earlier topWhole() call having come
    // through here.
    if (!font_) {
        font_ = host_.fonts().get(kTextFace, host_.textLanguage());
        originalFont_ = host_.fonts().get(kOriginalFace, host_.textLanguage());
    }
    const BacklogEntry& entry = entries_[n];
    const int width = options_.area.w - 2 * (kBorder + kPad);
    // A translation into a language written with spaces breaks at them, as the text window does.
    const platform::LineBreaking& rules = platform::laidOutAsOriginal(host_.textLanguage())
                                              ? platform::kCaptionBreaking
                                              : platform::kSpacedBreaking;
    Laid out;
    auto lay = [&](const std::u16string& text, platform::Font& font, const platform::LineBreaking& how, bool original) {
        const auto measure = [&font](std::u16string_view t) { return font.textWidth(t); };
        for (std::u16string& line : platform::breakLines(text, width, measure, how)) {
            out.lines.push_back({std::move(line), original});
            out.height += font.lineHeight();
        }
    };
    lay(entry.choice ? kChoiceMark + entry.text : entry.text, *font_, rules, false);
    if (options_.showOriginal && !entry.original.empty())
        lay(entry.choice ? kChoiceMark + entry.original : entry.original, *originalFont_, platform::kCaptionBreaking,
            true);
    slot = std::move(out);
    return *slot;
}

size_t Backlog::topWhole(size_t bottom) const {
    if (entries_.empty()) return 0;
    // With the default area the page is 419 - 16 = 403 pixels high. Three entries of 100 take 316
    // with their gaps, and the 87 left cannot hold another 108. A bottom entry taller than the
    // page leaves negative room and is returned itself.
    int room = innerHeight() - laid(bottom).height;
    size_t top = bottom;
    while (top > 0 && room >= kGap + laid(top - 1).height) {
        room -= kGap + laid(top - 1).height;
        --top;
    }
    return top;
}

void Backlog::render() const {
    const platform::Rect& a = options_.area;
    picture_ = platform::Surface(a.w, a.h, SystemColor::Window);
    platform::drawSunkenEdge(picture_, 0, 0, a.w, a.h);
    placed_.clear();
    // The padding above and below lies outside the inner surface, but the side padding lies within
    // it, hence kPad as the x of each line.
    const int innerTop = kBorder + kPad, innerBottom = a.h - kBorder - kPad;
    // Drawn into the inner area only, so an entry cut at the top leaves the border whole.
    platform::Surface inner(a.w - 2 * kBorder, innerBottom - innerTop, SystemColor::Window);
    const int top = topWhole(bottom_) == bottom_ && laid(bottom_).height > inner.height()
                        ? 0  // an entry taller than the page shows from its start
                        : inner.height() - laid(bottom_).height;
    int y = top;
    for (size_t n = bottom_ + 1; n-- > 0;) {
        // Entries are stacked upwards from the bottom one: with that at 303, an older one 50 high
        // starts at 303 - 58 = 245.
        if (n != bottom_) y -= kGap + laid(n).height;
        if (y + laid(n).height <= 0) break;  // wholly above the page
        const BacklogEntry& entry = entries_[n];
        int line = y;
        for (const Line& l : laid(n).lines) {
            platform::Font& font = l.original ? *originalFont_ : *font_;
            // The original is tested first, so it stays grey even under a lit entry.
            const Pixel colour = l.original ? SystemColor::ButtonShadow
                                 : n == lit_ ? kLit
                                 : entry.choice ? SystemColor::Highlight
                                                : SystemColor::WindowText;
            font.draw(inner, kPad, line, l.text, colour);
            line += font.lineHeight();
        }
        placed_.push_back({n, innerTop + y, innerTop + y + laid(n).height});
    }
    picture_.draw(inner, kBorder, innerTop);
    // Older entries above the page: the marker's triangle, pointing up, in the marker's colour.
    if (topWhole(bottom_) > 0) {
        const int w = originalFont_->textWidth(kOlderMark);
        originalFont_->draw(picture_, a.w - kBorder - kPad - w, kBorder, kOlderMark, SystemColor::Highlight);
    }
    drawn_ = version_;
}

std::optional<size_t> Backlog::entryAt(int x, int y) const {
    const platform::Rect& a = options_.area;
    if (x < a.x || x >= a.x + a.w) return std::nullopt;
    // The spans in placed_ belong to the last drawing, so a page changed since must be drawn
    // before the pointer is matched against them.
    if (drawn_ != version_) render();
    for (const Placed& p : placed_)
        if (y - a.y >= p.top && y - a.y < p.bottom) return p.entry;
    return std::nullopt;
}

const platform::Surface* Backlog::overlayPicture(int& x, int& y) const {
    if (!open_) return nullptr;
    if (drawn_ != version_) render();
    x = options_.area.x;
    y = options_.area.y;
    return &picture_;
}

}  // namespace extras
