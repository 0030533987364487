// SPDX-License-Identifier: GPL-3.0-or-later
// Driver latency over a socat pseudo-terminal pair at 9600 baud: from send() of a 60-character
// line and its CR to the last byte read at the synthesizer's end. A pseudo-terminal carries
// bytes at memory speed; a real line at 9600 baud 8N1 needs 61 x 10 bits / 9600 = 63.5 ms
// for the same bytes, which is the hardware's floor and not imposed here.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "percentile.hpp"
#include "platform/serial/line_settings.hpp"
#include "platform/serial/serial_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/pty_pair.hpp"

namespace voxline {
namespace {

using Clock = std::chrono::steady_clock;
using testing::PtyPair;

using voxline::bench::percentile;

void sendToLastByte(benchmark::State& state) {
    if (!PtyPair::socatAvailable()) {
        state.SkipWithError("socat is not installed");
        return;
    }
    PtyPair pair;
    ::setenv("VOXLINE_COM1", pair.devicePath().c_str(), 1);
    const PortSetting setting = portSettingByNumber(9);  // com1:9600,n,8,1
    SerialSpeechLink link;
    link.open(setting);
    const std::string line =
        std::string("The quick brown fox jumps over the lazy dog, twice a day!!!!").substr(0, 60) +
        "\r";

    std::vector<double> sendUs, arrivalUs;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        link.send(line);
        const Clock::time_point sent = Clock::now();
        const std::string got = pair.readFar(line.size(), std::chrono::seconds(2));
        const Clock::time_point arrived = Clock::now();
        if (got != line) {
            state.SkipWithError("the line did not arrive whole");
            break;
        }
        const std::chrono::duration<double> total = arrived - start;
        state.SetIterationTime(total.count());
        sendUs.push_back(std::chrono::duration<double, std::micro>(sent - start).count());
        arrivalUs.push_back(total.count() * 1e6);
    }
    link.close();
    ::unsetenv("VOXLINE_COM1");

    const double floorMs = line.size() * bitsPerCharacter(setting) * 1000.0 / setting.baud;
    state.counters["median_us"] = percentile(arrivalUs, 0.5);
    state.counters["p99_us"] = percentile(arrivalUs, 0.99);
    state.counters["send_median_us"] = percentile(sendUs, 0.5);
    state.counters["send_p99_us"] = percentile(sendUs, 0.99);
    state.counters["wire_floor_ms"] = floorMs;
    std::printf(
        "serial link, %zu bytes at 9600 baud over a pty: send() to last byte median %.1f us, p99 "
        "%.1f us (send() alone median %.1f us, p99 %.1f us); a real 9600 baud line needs at "
        "least %.1f ms for these bytes\n",
        line.size(), percentile(arrivalUs, 0.5), percentile(arrivalUs, 0.99),
        percentile(sendUs, 0.5), percentile(sendUs, 0.99), floorMs);
}

BENCHMARK(sendToLastByte)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxline
