/*
 * Turns the argument list into one CommandLine value and supplies the texts for help and version.
 * Parsing is a single pass from left to right that only fills in the result: it prints nothing and
 * does not look at the disk, so whether a folder exists is left to the caller. The pass ends early
 * at an option that decides the action; otherwise the action stays Run.
 */
#include "core/command_line.hpp"

#include <string_view>

#ifndef VOXLINE_VERSION
#error "VOXLINE_VERSION is set by the build from the project's version"
#endif

namespace voxline {

namespace {

// "/S" with blanks around it removed, in either case: the demonstration switch.
bool isDemoSwitch(std::string_view a) {
    // An empty or all-blank argument has no first character to find and is turned away before
    // substr would get npos as its start. For " /s " first is 1 and the last non-blank is at 2,
    // which leaves the two characters "/s".
    const auto first = a.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    a = a.substr(first, a.find_last_not_of(' ') - first + 1);
    return a.size() == 2 && a[0] == '/' && (a[1] == 'S' || a[1] == 's');
}

// Starts from a fresh CommandLine, so a demo switch or folder read before the bad option is
// dropped from the result.
CommandLine refused(std::string problem) {
    CommandLine c;
    c.action = CommandLine::Action::Refuse;
    c.problem = std::move(problem);
    return c;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    // Turns false at "--"; from then on words with a leading dash are passed over like other
    // words.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the options flag, so "/S" still switches the demonstration on after "--".
        if (isDemoSwitch(a)) {
            c.demo = true;
        } else if (!options || a.size() < 2 || a[0] != '-') {
            // Any other word on the command line is left alone, as it always was.
        } else if (a == "--") {
            options = false;
        } else if (a == "--help") {
            // Returns at once, so a bad option further along is never reported: "--help --bogus"
            // shows the help, "--bogus --help" is refused.
            c.action = CommandLine::Action::Help;
            return c;
        } else if (a == "--version") {
            c.action = CommandLine::Action::Version;
            return c;
        } else if (a == "--list-voices") {
            c.action = CommandLine::Action::ListVoices;
            return c;
        } else if (a == "--demo") {
            c.demo = true;
        } else if (a == "--folder-from-desktop") {
            c.folder = FolderChoice::Desktop;
        } else if (a == "--folder" || a.starts_with("--folder=")) {
            // Both spellings end in dir and share the check for an empty name. When the option is
            // repeated, the last folder wins, and it also replaces an earlier
            // --folder-from-desktop.
            std::string dir;
            if (a == "--folder") {
                // Must come before the ++i below, which would otherwise read past the end of args.
                if (i + 1 == args.size()) return refused("option '--folder' needs a folder");
                // The next argument is consumed whatever it looks like: "--folder --demo" names a
                // folder called "--demo", and "--folder /S" does not start the demonstration.
                dir = args[++i];
            } else {
                // 9 is the length of "--folder=". With nothing after the sign, substr gives an
                // empty text, which is refused below.
                dir = a.substr(9);
            }
            if (dir.empty()) return refused("option '--folder' needs a folder");
            c.folder = FolderChoice::Given;
            c.folderPath = dir;
        } else {
            // Reached only by a word of two or more characters with a leading dash, before any
            // "--"; a lone "-" was passed over above.
            return refused("unknown option '" + a + "' (voxline --help lists the options)");
        }
    }
    return c;
}

// Kept by hand beside the parser: an option added to parseCommandLine has to be added here too.
std::string usageText() {
    return "Usage: voxline [/S | --demo] [--folder DIR | --folder-from-desktop]\n"
           "       voxline --help | --version | --list-voices\n"
           "Type a line and press ENTER to have it spoken, by the built-in voice or by a\n"
           "speech synthesizer on a serial port. F1 shows the help, F10 saves and ends.\n"
           "\n"
           "  /S, --demo             demonstration: nothing is spoken; what would be spoken\n"
           "                         is shown on the screen between \"< \" and \" >\"\n"
           "  --folder DIR           keep the files in DIR instead of the current folder\n"
           "  --folder-from-desktop  keep the files in $XDG_DATA_HOME/voxline (by default\n"
           "                         ~/.local/share/voxline), made when missing: the\n"
           "                         desktop's menu starts the program so\n"
           "  --help                 show this text\n"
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
           "  VOXLINE_UI       terminal or window, instead of the program's own choice\n"
           "  VOXLINE_FONT     a PSF console font for the window\n"
           "  TERMINAL         the terminal emulator that opens the shell from the window\n"
           "  SHELL            the shell that F3 on the configuration screen runs\n"
           "  SDL_AUDIODRIVER  the sound output (pipewire, pulseaudio, alsa)\n"
           "\n"
           "Exit status: 0 when the program ends as asked, 1 when an error ended it or a\n"
           "file could be saved nowhere, 2 for a bad option. The manual: man voxline\n";
}

std::string versionText() {
    return std::string("voxline ") + VOXLINE_VERSION + "\n";
}

}  // namespace voxline
