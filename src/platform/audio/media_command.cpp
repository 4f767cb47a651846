/*
 * Turns one command text into a MediaCommand, or nullopt when it fits none of the forms, without
 * touching a device or a file. An open takes its own route, because its path may hold blanks and
 * must be cut out before the rest is split. Play and close are split at blanks and told apart by
 * their first word and the number of tokens. The helpers pass views into the caller's text; only
 * the strings in the result are copies.
 */
#include "platform/audio/media_command.h"

#include <vector>

namespace platform {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> splitBlanks(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        // Trailing blanks leave i equal to start, so no empty token is added and callers can rely
        // on the count.
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

std::optional<uint32_t> parseMs(std::string_view text) {
    // UINT32_MAX, 4294967295, has ten digits. Any ten digits fit in the 64-bit value, so the sum
    // cannot wrap before the check below refuses 4294967296. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// Position of the last " type " (any case) in text, or npos.
size_t findLastType(std::string_view text) {
    constexpr std::string_view key = " type ";
    if (text.size() < key.size()) return std::string_view::npos;
    // Starts one past the last possible position because i-- lowers it before the body: a text of
    // exactly six characters gives i = 1 and tests position 0.
    for (size_t i = text.size() - key.size() + 1; i-- > 0;)
        if (equalsNoCase(text.substr(i, key.size()), key)) return i;
    return std::string_view::npos;
}

std::optional<MediaCommand> parseOpen(std::string_view text) {
    // text begins with "open " (checked by the caller).
    std::string_view rest = text.substr(5);
    size_t typeAt = findLastType(rest);
    // Position 0 would mean an empty path.
    if (typeAt == std::string_view::npos || typeAt == 0) return std::nullopt;
    auto tokens = splitBlanks(rest.substr(typeAt + 6));
    if (tokens.size() != 3 || !equalsNoCase(tokens[1], "alias")) return std::nullopt;
    MediaCommand cmd;
    cmd.verb = MediaCommand::Verb::Open;
    cmd.path = std::string(rest.substr(0, typeAt));
    if (equalsNoCase(tokens[0], "sequencer"))
        cmd.type = MediaCommand::DeviceType::Sequencer;
    else if (equalsNoCase(tokens[0], "waveaudio"))
        cmd.type = MediaCommand::DeviceType::WaveAudio;
    else
        return std::nullopt;
    // "all" names every device in a close; a device under that alias could never be closed alone.
    if (equalsNoCase(tokens[2], "all")) return std::nullopt;
    cmd.alias = std::string(tokens[2]);
    return cmd;
}

}  // namespace

bool sameAlias(std::string_view a, std::string_view b) { return equalsNoCase(a, b); }

std::optional<MediaCommand> parseMediaCommand(std::string_view text) {
    // A bare "open " falls through to the token forms and is refused there.
    if (text.size() > 5 && equalsNoCase(text.substr(0, 5), "open ")) return parseOpen(text);

    auto tokens = splitBlanks(text);
    if (tokens.empty()) return std::nullopt;
    MediaCommand cmd;
    if (equalsNoCase(tokens[0], "play")) {
        cmd.verb = MediaCommand::Verb::Play;
        if (tokens.size() == 2) {
            cmd.alias = std::string(tokens[1]);
            return cmd;
        }
        if (tokens.size() == 6 && equalsNoCase(tokens[2], "from") && equalsNoCase(tokens[4], "to")) {
            cmd.alias = std::string(tokens[1]);
            cmd.fromMs = parseMs(tokens[3]);
            cmd.toMs = parseMs(tokens[5]);
            // Only the numbers are checked here; "from 500 to 200" parses, and wavePlayRange
            // refuses it.
            if (!cmd.fromMs || !cmd.toMs) return std::nullopt;
            return cmd;
        }
        return std::nullopt;
    }
    if (equalsNoCase(tokens[0], "close") && tokens.size() == 2) {
        if (equalsNoCase(tokens[1], "all")) {
            cmd.verb = MediaCommand::Verb::CloseAll;
        } else {
            cmd.verb = MediaCommand::Verb::Close;
            cmd.alias = std::string(tokens[1]);
        }
        return cmd;
    }
    return std::nullopt;
}

}  // namespace platform
