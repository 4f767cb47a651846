// Seeds of the scenario side: text scripts, compiled scenarios made from them by the codecs, flag files,
// FLAG commands, and the media-control commands the sound cues send. (The demo's own script and its
// compiled form are added by the build next to these.)

#include <cstring>
#include <memory>

#include "platform/files/files.h"
#include "platform/text/text_codec.h"
#include "scenario/flag_codec.h"
#include "scenario/flag_command.h"
#include "scenario/scenario_codec.h"
#include "scenario/script_parser.h"
#include "seeds.h"
#include "sound/cue_table.h"

namespace seeds {

namespace {

std::string cp932(std::u16string_view s) {
    auto bytes = platform::toCp932(s);
    if (!bytes) fail("a seed text has no CP932 form");
    return *bytes;
}

// Small scripts written as an author would, every keyword among them, in UTF-8 here and CP932 in the
// files. Line ends are CR LF unless a script is about other line ends.
struct Script {
    const char* name;
    const char* utf8;
};
const Script kScripts[] = {
    {"one-scene.scn", "*\r\nGRP: gakko\r\nTEXT: はじめまして。\r\n*\r\n"},
    {"every-keyword.scn",
     "; 全部の命令\r\n"
     "*\r\n"
     "GCLS: 2\r\n"
     "GRP: gakko\r\n"
     "MIDI: 2\r\n"
     "*\r\n"
     "CHR: saya1|108\r\n"
     "WAVE: 1\r\n"
     "FLAG: 20|ON\r\n"
     "TEXT: 「おはよう」\r\n"
     "*: CHOICE\r\n"
     "SELECT1: 森へ行く|FOREST\r\n"
     "SELECT2: 保健室|ROOM\r\n"
     "SELECT3: 帰る|HOME\r\n"
     "*: FOREST\r\n"
     "CG: brooch.quv\r\n"
     "CHRGCLS\r\n"
     "FLAG: 20|ON|SECOND\r\n"
     "GOTO: CHOICE\r\n"
     "*: ROOM\r\n"
     "FLAG: 20|21|HOME\r\n"
     "MIDI: 0\r\n"
     "*: HOME\r\n"
     "FLAG: 21|OFF\r\n"
     "END\r\n"
     "*: SECOND\r\n"
     "TEXT: また会ったね。\r\n"
     "*\r\n"},
    {"lf-and-cr.scn", "*\nTEXT: one\n*\rTEXT: two\r*\r\nGOTO: start\n*: START\r"},
    // Full-width letters, ideographic spaces and tabs around keys and values, keys in lower case.
    {"blanks-and-case.scn",
     "*\r\n　ｔｅｘｔ　:\t値\r\ngrp :  Forest.QUV \r\n*:　ｓｔａｒｔ\r\nGoto: Ｓｔａｒｔ\r\n*\r\n"},
    {"unknown-and-empty.scn", "*\r\nNOTE: nothing\r\n\r\nTEXT\r\nCHR: doctor2\r\nSELECT1: 只\r\n*\r\n*\r\n"},
};

}  // namespace

void writeScriptSeeds(Folder& out) {
    for (const Script& s : kScripts) out.add(s.name, cp932(platform::fromUtf8(s.utf8)));
}

void writeScenarioFileSeeds(Folder& out) {
    auto table = std::make_unique<morvane::SceneTableArray>();
    for (const Script& s : kScripts) {
        table->clear();
        int16_t sceneMax = 0, snum = 0;
        platform::StringLineSource source(cp932(platform::fromUtf8(s.utf8)));
        morvane::parseScript(source, *table, sceneMax, snum, u".quv");
        auto bytes = morvane::encodeScenario(*table, sceneMax);
        if (!bytes) fail(std::string("cannot compile ") + s.name);
        out.add(std::string(s.name, std::strlen(s.name) - 4) + ".SCN", *bytes);
    }
    // Every member of a record set, records -1 and 0 too, which a script never fills.
    table->clear();
    int i = 0;
    for (int index : {-1, 0, 1}) {
        morvane::SceneRecord& r = (*table)(index);
        for (const morvane::MemberInfo& m : morvane::sceneRecordMembers()) {
            if (m.type == morvane::MemberType::Integer)
                r.*(m.integer) = int16_t(i % 3 == 0 ? -1 : i);
            else
                r.*(m.text) = platform::fromUtf8(std::string(m.name) + "・" + std::to_string(i));
            ++i;
        }
    }
    for (int16_t sceneMax : {int16_t(-1), int16_t(0), int16_t(1)}) {
        auto bytes = morvane::encodeScenario(*table, sceneMax);
        if (!bytes) fail("cannot encode the full records");
        out.add("full-to-" + std::to_string(sceneMax) + ".SCN", *bytes);
    }
}

void writeFlagFileSeeds(Folder& out) {
    morvane::FlagArray flags{};
    out.add("all-off.sav", morvane::encodeFlags(flags));
    for (int k = morvane::kFirstStoredFlag; k <= morvane::kLastStoredFlag; ++k)
        flags[size_t(k)] = int16_t(k % 3 == 0 ? -1 : k % 7 == 0 ? 1 : 0);
    const Bytes mixed = morvane::encodeFlags(flags);
    out.add("mixed.sav", mixed);
    // Files cut short at even and odd lengths, and longer ones whose tail must survive a save.
    for (size_t length : {size_t(1), size_t(2), size_t(21), size_t(100), size_t(491)})
        out.add("cut-" + std::to_string(length) + ".sav", Bytes(mixed.begin(), mixed.begin() + long(length)));
    for (size_t extra : {size_t(1), size_t(8)}) {
        Bytes longer = mixed;
        for (size_t j = 0; j < extra; ++j) longer.push_back(uint8_t(0xA0 + j));
        out.add("tail-" + std::to_string(extra) + ".sav", longer);
    }
}

void writeFlagCommandSeeds(Folder& out) {
    // The target reads the text as UTF-16 LE and the flags from the same bytes; the trailing letters of
    // the padded commands give the flags they name both values (odd bytes read as ON).
    const char* const commands[] = {"20|ON",       "20|OFF",     "20|ON|SECOND", "7|OFF|LABEL",  "3|5|BOTH",
                                    "255|on",      " 2.0 |On|x", "2e0|OFF|Ｌ",   "1.5|ON",       "256|ON",
                                    "x|ON",        "20",         "20|MAYBE",     "20|ON|",       "0|0|0",
                                    "+12|off|A|B", "１|ON",      "-0|ON|L",      "3.|OFF|ラベル"};
    int n = 0;
    for (const char* c : commands) {
        const std::u16string text = platform::fromUtf8(c);
        Bytes b;
        for (char16_t u : text) le16(b, u);
        out.add("command-" + std::to_string(n++) + ".txt", b);
    }
    // A jump that passes: flag 13 is read from byte 13, the high byte of the seventh character, odd.
    Bytes pass;
    for (char16_t u : std::u16string(u"13|ON|\u0100LABEL")) le16(pass, u);
    out.add("command-pass.txt", pass);
}

void writeMediaCommandSeeds(Folder& out) {
    using morvane::sound::Cue;
    // Opens are sent only for paths under /nonexistent/, so the cues' own commands name such a folder.
    const std::u16string folder = u"/nonexistent/game";
    std::string all;
    auto cue = [&](Cue c, int16_t n = 0) {
        std::string lines;
        for (const std::u16string& command : morvane::sound::cueCommands(c, folder, n))
            lines += platform::toUtf8(command) + "\n";
        return lines;
    };
    const std::pair<const char*, std::string> cues[] = {
        {"logo.txt", cue(Cue::LogoMusic) + cue(Cue::OpeningMusic) + cue(Cue::StopOpening)},
        {"scene-music.txt", cue(Cue::SceneMusic, 2) + cue(Cue::SceneMusic, 10) + cue(Cue::CloseAllSound)},
        {"sounds.txt", cue(Cue::SoundSpon) + cue(Cue::SoundGaan) + cue(Cue::CloseAllSound)},
        {"ending.txt", cue(Cue::EndingMusic) + cue(Cue::StopEnding)},
    };
    for (const auto& [name, text] : cues) out.add(name, text);
    // The edges of the grammar: case, blanks, a path with " type " in it, odd aliases, reopening and
    // closing what is not open, positions at their limits.
    out.add("edges.txt",
            "OPEN /nonexistent/a b\\c type d.mid TYPE Sequencer ALIAS Bgm\n"
            "open /nonexistent/x.wav type waveaudio alias all\n"
            "open /nonexistent/x.wav type WaveAudio alias w\n"
            "open /nonexistent/x.wav type WaveAudio alias W\n"
            "play\tBGM\n"
            "play w from 0 to 4294967295\n"
            "play w from 10 to 4294967296\n"
            "play w from 5\n"
            "close nothing\n"
            "close BGM\n"
            "close all\n"
            "close\n"
            "\n"
            "open  type sequencer alias a\n");
}

}  // namespace seeds
