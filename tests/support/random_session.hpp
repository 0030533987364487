// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Random sessions on the headless platform, for the fuzzer and the soak: key scripts made from
// bytes, and the checks that must hold after every key. Program runs follow each other in one
// folder, each starting from the files the last one left, so that a lost entry shows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "support/headless.hpp"

namespace voxline::testing {

// The keys one byte stands for, in the notation of key_notation.hpp. Byte 0 is a prefix: the
// byte after it picks one of the rare events (F10, a long pause, a synthesizer that stops
// answering); bytesUsed says how many bytes were taken.
std::string keysForBytes(const std::uint8_t* bytes, std::size_t size, std::size_t& bytesUsed);

// What a session must hold after every key; "" when it does, else what broke. maxWords and
// maxMacros are the most entries the lists may hold: their capacity, or more when the files
// brought more. Every field of the lists is looked at only when deep is set.
std::string brokenInvariant(const Headless& h, std::size_t maxWords, std::size_t maxMacros,
                            bool deep = true);

// After a run: the files in its folder read back as the lists and settings in memory, for the
// files the run saved. "" when they do.
std::string filesDifferFromMemory(const Headless& h);

struct SessionPlay {
    std::size_t keys = 0;    // key scripts played (one per byte, or per prefixed pair)
    std::size_t runs = 0;    // program runs started
    std::size_t spoken = 0;  // utterances the synthesizer received
    std::size_t mostWords = 0, mostMacros = 0;  // the longest the lists were at a run's end
    std::string failure;  // the first broken check, with the run and key where it broke
};

// Plays the bytes as keys, in runs one after another, until keyCount keys are played or the
// bytes run out (nextByte returns a negative value). The first byte picks the start: no files
// (0), files of an earlier run with the left hand (1), the right hand (2) or in the
// demonstration mode (3); with 4 added, lists filled to their capacity. Each run that ends is
// checked against its files, and the last one is saved as a stop request would save it and
// checked too.
SessionPlay playSession(const std::function<int()>& nextByte, std::size_t keyCount);

}  // namespace voxline::testing
