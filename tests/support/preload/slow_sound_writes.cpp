// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the program (LD_PRELOAD), this makes the program's sound thread fall behind
// the sound server, as on a machine too busy to run it in time: each pa_stream_write returns
// VOXLINE_TEST_SOUND_WRITE_STALL_MS milliseconds after libpulse's own has handed the samples
// on, far longer than the stream's few milliseconds of buffer.
#include <dlfcn.h>
#include <pulse/stream.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" int pa_stream_write(pa_stream* s, const void* data, size_t nbytes, pa_free_cb_t freeCb,
                               int64_t offset, pa_seek_mode_t seek) {
    using Write = int (*)(pa_stream*, const void*, size_t, pa_free_cb_t, int64_t, pa_seek_mode_t);
    // libpulse comes with the media module, which is opened with its libraries kept local.
    static const auto real = [] {
        void* pulse = ::dlopen("libpulse.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<Write>(pulse != nullptr ? ::dlsym(pulse, "pa_stream_write")
                                                        : ::dlsym(RTLD_NEXT, "pa_stream_write"));
    }();
    if (real == nullptr) return -1;
    const int result = real(s, data, nbytes, freeCb, offset, seek);
    if (const char* ms = std::getenv("VOXLINE_TEST_SOUND_WRITE_STALL_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    return result;
}
