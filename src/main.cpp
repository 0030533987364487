// SPDX-License-Identifier: GPL-3.0-or-later
// Picks the front-end, builds the session and runs it; the terminal is handed back on every way
// out before any message is printed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "core/command_line.hpp"
#include "core/data_folder.hpp"
#include "core/session.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/audio_speaker.hpp"
#include "platform/clock.hpp"
#include "platform/console/console_supervisor.hpp"
#include "platform/front_end_choice.hpp"
#include "platform/helper_fault.hpp"
#include "platform/keyboard.hpp"
#include "platform/media/media_table.hpp"
#include "platform/port_speech_link.hpp"
#include "platform/quiet_stderr.hpp"
#include "platform/serial/serial_speech_link.hpp"
#include "platform/spare_threads.hpp"
#include "platform/speechd/speechd_speech_link.hpp"
#include "platform/text_screen.hpp"
#include "platform/text_wrap.hpp"
#include "platform/threads_left_behind.hpp"
#include "platform/voice/built_in_voice.hpp"
#include "platform/voice/voice_settings.hpp"
#include "platform/voice/voice_speech_link.hpp"
#include "platform/voice_list.hpp"

namespace {
// A start from the desktop's menu has no terminal: a failure before the program's window is up
// is shown in a box of the desktop's as well, where one can be shown.
void tellDesktop(const voxline::CommandLine& commandLine, const std::string& text) {
    using namespace voxline;
    if (commandLine.folder != FolderChoice::Desktop || !displayNamed() ||
        ::isatty(STDERR_FILENO) == 1)
        return;
    std::string why;
    if (const media::MediaTable* media = media::mediaTable(why)) media->showMessageBox(text);
}
}  // namespace

int main(int argc, char** argv) {
    using namespace voxline;
    // On a virtual console a parent stays behind to give the keyboard back however the
    // program ends; before anything else, since only the forking thread lives on in a child.
    console::superviseConsole();
    std::vector<std::string> args(argv + 1, argv + argc);
    // The command line is answered before anything touches the terminal or a folder.
    const CommandLine commandLine = parseCommandLine(args);
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            std::fputs(usageText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::Version:
            std::fputs(versionText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::ListVoices: {
            const VoiceList voices = listVoices();
            for (const std::string& v : voices.names) std::printf("%s\n", v.c_str());
            for (const std::string& n : voices.notes)
                writeWrapped(STDERR_FILENO, "voxline: " + n + "\n");
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        case CommandLine::Action::Refuse:
            writeWrapped(STDERR_FILENO, "voxline: " + commandLine.problem + "\n");
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    const DataFolder dataFolder = chooseDataFolder(commandLine);
    if (!dataFolder.problem.empty()) {
        writeWrapped(STDERR_FILENO, "voxline: " + dataFolder.problem + "\n");
        tellDesktop(commandLine, "VOXLINE could not start: " + dataFolder.problem);
        return commandLine.folder == FolderChoice::Given ? 2 : 1;
    }
    // A file-size limit must make a save fail with a message, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader at the far end of the link that goes away must fail that write with EPIPE, which
    // the link reports as a vanished device, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any library starts: their messages must not land on the screen.
    QuietStderr quietStderr;
    int status = 0;
    std::string message;
    bool couldNotRun = false;
    try {
        // Before anything loads a library: the voice's opening, the user's model and the
        // general model go to these, so that the start never waits for a library's load.
        makeSpareThreads(3);
        TextScreen screen;
        // The terminal, or a window where the terminal cannot report every key.
        FrontEnd frontEnd = openFrontEnd(screen);
        SystemClock clock;
        Keyboard keyboard(frontEnd.keys(), clock);
        // One sound device for the voice and the tones, set up when the first of them needs
        // it: a run without the built-in voice and without tones never loads the sound system.
        audio::AudioOutput sound;
        sound.startOnDemand();
        // On the console the PC speaker plays the tones where there is no sound device; that
        // is known once the device was tried, so there the first screen waits for it.
        const std::string noSound = frontEnd.console ? sound.open() : std::string();
        // Without a sound device the front-end's own beep stands in: the terminal's bell, or
        // the window's flash of the border. On the console its PC speaker plays the tones too.
        audio::AudioSpeaker soundSpeaker(sound, *frontEnd.bell);
        // A key's click sounds once its echo is written.
        frontEnd.keys().onScreenWritten([&sound] { sound.releaseHeldTones(); });
        Speaker& speaker = !noSound.empty() && frontEnd.console
                               ? *frontEnd.bell
                               : static_cast<Speaker&>(soundSpeaker);
        keyboard.setHiddenScreenBeep(&speaker);
        const voice::VoiceSettingsRead voiceSettings = voice::voiceSettingsFromEnvironment();
        voice::BuiltInVoice builtInVoice(sound, voiceSettings.settings);
        voice::VoiceSpeechLink voiceLink(sound, builtInVoice);
        // The system's speech service speaks in the built-in voice's place when it is chosen.
        speechd::SpeechdSpeechLink serviceLink(voiceSettings.settings);
        SpeechLink& voiceChoice = voiceSettings.settings.engine == voice::VoiceEngine::Speechd
                                      ? static_cast<SpeechLink&>(serviceLink)
                                      : voiceLink;
        SerialSpeechLink serialLink;
        PortSpeechLink link(serialLink, voiceChoice);
        Platform platform{screen, keyboard, clock, speaker, link, *frontEnd.shell, dataFolder.path};
        Session session(platform);
        if (const char* home = std::getenv("HOME"); home && *home)
            session.rescueDir = std::filesystem::path(home) / "voxline-rescue";
        else
            session.rescueDir = std::filesystem::temp_directory_path() / "voxline-rescue";
        session.startupNotices = frontEnd.notices;
        if (!noSound.empty())
            session.startupNotices.push_back("No sound device, tones are silent: " + noSound);
        if (!frontEnd.console) {
            // With key clicks on, the first key sounds: the device is set up now, in the
            // background. The screen does not wait for it: a missing one is told with the other
            // notes of the start if it has answered by then, else on row 25 when it has.
            session.lateNotices.push_back([&sound, &session]() -> std::optional<std::string> {
                if (session.beepFlag != 1) return "";
                sound.start();
                if (!sound.tried()) return std::nullopt;
                const std::string why = sound.failure();
                return why.empty() ? "" : "No sound device, tones are silent: " + why;
            });
        }
        if (!voiceSettings.problem.empty()) session.startupNotices.push_back(voiceSettings.problem);
        status = runVoxline(session, args);
        message = session.exitMessage;
        frontEnd.restore();
        // A helper thread crashed and waits: everything is saved and handed back now, and the
        // process ends of the crash before anything waits on that thread.
        if (const int fault = helperFault()) {
            quietStderr.write((message + "VOXLINE ended after a crash of one of its parts (" +
                               strsignal(fault) + "), after the save.\n")
                                  .c_str());
            endWithHelperFault(fault);
        }
    } catch (const std::exception& e) {
        status = 1;
        message = std::string("VOXLINE could not run: ") + e.what() + "\n";
        couldNotRun = true;
    }
    if (!message.empty()) quietStderr.write(message.c_str());
    if (couldNotRun) tellDesktop(commandLine, message);
    // A sound device that would not close keeps its driver's thread and files: the exit
    // handlers would wait for them for ever. Everything of ours is saved and said by now.
    // Nor can a helper thread still inside a library's opening be waited for.
    if (audio::AudioOutput::deviceLeftBehind() || threadLeftBehind()) std::_Exit(status);
    return status;
}
