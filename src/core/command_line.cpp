// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/command_line.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#ifndef VOXLINE_VERSION
#error "VOXLINE_VERSION is set by the build from the project's version"
#endif

namespace voxline {

namespace {

// "/S" with blanks around it removed, in either case: the demonstration switch.
bool isDemoSwitch(std::string_view a) {
    const auto first = a.find_first_not_of(' ');
    // An empty or all-blank argument ends here, so both searches below find a character and the
    // length cannot wrap around.
    if (first == std::string_view::npos) return false;
    // For " /s " the first non-blank is at 1 and the last at 2, giving length 2 and the text "/s".
    // Only spaces are cut, so a tab beside the switch keeps it from matching.
    a = a.substr(first, a.find_last_not_of(' ') - first + 1);
    return a.size() == 2 && a[0] == '/' && (a[1] == 'S' || a[1] == 's');
}

// Starts from a fresh CommandLine, so a demo switch or folder read before the bad option is not
// passed on with the refusal.
CommandLine refused(std::string problem) {
    CommandLine c;
    c.action = CommandLine::Action::Refuse;
    c.problem = std::move(problem);
    return c;
}

// The options without a value, one row each, with what each asks of the program. One that asks
// for another action than running is answered at once: the reading ends there.
struct Option {
    // Compared with the whole argument: "--demo=1" matches no row and ends as an unknown option.
    std::string_view name;
    void (*apply)(CommandLine&);
};
// parseCommandLine and commandLineOptions both read this table, so a new row reaches both. The
// text in usageText is written by hand and needs its own line.
constexpr Option options[] = {
    {"--help", [](CommandLine& c) { c.action = CommandLine::Action::Help; }},
    {"-h", [](CommandLine& c) { c.action = CommandLine::Action::Help; }},
    {"--version", [](CommandLine& c) { c.action = CommandLine::Action::Version; }},
    {"--list-voices", [](CommandLine& c) { c.action = CommandLine::Action::ListVoices; }},
    {"--demo", [](CommandLine& c) { c.demo = true; }},
    {"--folder-from-desktop", [](CommandLine& c) { c.folder = FolderChoice::Desktop; }},
};
// The one option with a value: "--folder DIR" or "--folder=DIR".
constexpr std::string_view folderOption = "--folder";

}  // namespace

// "/S" and "--folder" are added by hand because they have no row in the table; "--" is not listed.
std::vector<std::string> commandLineOptions() {
    std::vector<std::string> names{"/S", std::string(folderOption)};
    for (const Option& o : options) names.emplace_back(o.name);
    return names;
}

// When several folder options are given, the last one read sets the choice, since each overwrites
// c.folder.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    // Turned off by "--", but the loop still runs to the end, because the demo switch counts there
    // too: "-- /S" turns the demonstration on, while "-- --demo" does nothing.
    bool reading = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto option = std::find_if(std::begin(options), std::end(options),
                                         [&](const Option& o) { return o.name == a; });
        // Tested before the dash, since "/S" would otherwise be passed over as an ordinary word.
        // The next test also passes over an empty argument and a lone "-", and checks the size
        // before it looks at the first character.
        if (isDemoSwitch(a)) {
            c.demo = true;
        } else if (!reading || a.size() < 2 || a[0] != '-') {
            // Any other word on the command line is left alone, as it always was.
        } else if (a == "--") {
            reading = false;
        } else if (option != std::end(options)) {
            option->apply(c);
            // Rows that leave the action at Run let the reading go on. The others end it, so
            // "--help --bogus" shows the help and "--bogus --help" is refused.
            if (c.action != CommandLine::Action::Run) return c;
        } else if (a == folderOption || a.starts_with(std::string(folderOption) + "=")) {
            std::string dir;
            if (a == folderOption) {
                // Must come before the index moves on, or the next line would read past the end of
                // args.
                if (i + 1 == args.size()) return refused("option '--folder' needs a folder");
                // Stepping the index here keeps the value from being read again as an option.
                // Whatever follows is taken as the folder: "--folder --demo" names a folder
                // "--demo" and leaves the demonstration off.
                dir = args[++i];
            } else {
                // Skips the 8 characters of "--folder" and the "=", so "--folder=/tmp/x" gives
                // "/tmp/x".
                dir = a.substr(folderOption.size() + 1);
            }
            // Catches "--folder=" with nothing after it, and an empty argument after "--folder".
            // Whether the folder exists is left to chooseDataFolder.
            if (dir.empty()) return refused("option '--folder' needs a folder");
            c.folder = FolderChoice::Given;
            c.folderPath = dir;
        } else {
            // "--folders" lands here as well: it is neither the option itself nor does it start
            // with "--folder=".
            return refused("unknown option '" + a + "' (voxline --help lists the options)");
        }
    }
    // The action is still Run at this point, as every other one returned from inside the loop.
    return c;
}

// The compiler joins the adjacent literals into one, so each line must carry its own "\n".
std::string usageText() {
    return "Usage: voxline [/S | --demo] [--folder DIR | --folder-from-desktop]\n"
           "       voxline -h | --help | --version | --list-voices\n"
           "Type a line and press ENTER to have it spoken, by the built-in voice or by a\n"
           "speech synthesizer on a serial port. F1 shows the help, F10 saves and ends.\n"
           "\n"
           "  /S, --demo             demonstration: nothing is spoken; what would be spoken\n"
           "                         is shown on the screen between \"< \" and \" >\"\n"
           "  --folder DIR           keep the files in DIR instead of the current folder\n"
           "  --folder-from-desktop  keep the files in $XDG_DATA_HOME/voxline (by default\n"
           "                         ~/.local/share/voxline), made when missing: the\n"
           "                         desktop's menu starts the program so\n"
           "  -h, --help             show this text\n"
           "  --version              show the version\n"
           "  --list-voices          print every voice found, one a line, as VOXLINE_VOICE\n"
           "                         takes it\n"
           "\n"
           "Files, in the current folder unless an option names another; a missing one is\n"
           "made with its default content:\n"
           "  Voxline.cfg  the settings\n"
           "  Word.dic     the corrected words\n"
           "  Macro.Lst    the macros\n"
           "When they cannot be saved there, they go to a new folder under ~/voxline-rescue.\n"
           "\n"
           "Environment:\n"
           "  VOXLINE_COM1, VOXLINE_COM2  the devices of COM1 and COM2; \"voice\" is the\n"
           "                   built-in voice (default: COM1 the voice, COM2 /dev/ttyS1)\n"
           "  VOXLINE_VOICE    the voice: espeak:<voice> or <voice> (en), flite:<voice>,\n"
           "                   speechd[:<module>[:<voice>]]\n"
           "  VOXLINE_RATE     its words per minute, 80 to 450 (175)\n"
           "  VOXLINE_VOLUME   its loudness, 0 to 200 (100)\n"
           "  VOXLINE_UI       terminal, window or console, instead of the program's own\n"
           "                   choice\n"
           "  VOXLINE_FONT     a PSF console font for the window\n"
           "  VOXLINE_PREDICT  1: word prediction on, 0: off (default: as Predict.cfg says)\n"
           "  TERMINAL         the terminal emulator that opens the shell from the window\n"
           "  SHELL            the shell that F3 on the configuration screen runs\n"
           "  SDL_AUDIODRIVER  the sound output (pipewire, pulseaudio, alsa)\n"
           "\n"
           "Exit status: 0 when the program ends as asked, 1 when an error ended it or a\n"
           "file could be saved nowhere, 2 for a bad option. The manual: man voxline\n";
}

std::string versionText() {
    // The std::string on the left makes each + a concatenation; two string literals cannot be
    // added.
    return std::string("voxline ") + VOXLINE_VERSION + "\n";
}

}  // namespace voxline
