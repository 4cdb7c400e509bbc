/*
 * Drives the command line from one table, whose rows tie a command's name to its help texts,
 * options, operand limits and run function. RunCli answers the program-wide options itself, finds
 * the row for the first word, parses the remaining words against that row, and then prints the
 * command's help or calls its function. The help printers and ReportUsageError read the same rows.
 * The synopsis and description are plain text, though, and must be kept in step with the options
 * by hand.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <variant>

#include "cli/commands.h"
#include "cli/messages.h"
#include "imaging/decode.h"

namespace texorel::cli {
namespace {

// The empty second field makes this a flag, so ParseArguments rejects a value given to it. Copy
// and move share it; rename has its own --replace with a text that speaks of NEW.
constexpr OptionSpec kReplace{"--replace", "", "replace images of the same name in DEST.mmp"};
constexpr OptionSpec kJson{"--json", "",
                           "print one JSON document instead of lines (names in UTF-8)"};
constexpr OptionSpec kQuiet{"--quiet", "", "draw no progress line on a terminal"};
// Has the same name as kQuiet but also covers the summary line, for add and extract. A command
// should list only one of the two, as the parser stops at the first matching name.
constexpr OptionSpec kQuietSummary{"--quiet", "",
                                   "print no summary line and draw no progress line"};
// The closing true marks it as required, so ParseArguments itself refuses copy and move without
// --to. Its value is not an operand and does not count towards the operand limits.
constexpr OptionSpec kTo{"--to", "DEST.mmp",
                         "the container that receives the images (it must exist)", true};

// The help of --max-pixels names the default.
static_assert(kDefaultMaxDecodedPixels == 268435456);

// The options of the commands that take image sources, after those of their own.
std::vector<OptionSpec> WithSourceOptions(std::vector<OptionSpec> options) {
    // Appending keeps the command's own options first in its help, which prints them in vector
    // order. In the --mask row, false and true mean not required but repeatable, so its values are
    // collected in repeated and read with Values. The 1 GiB in the --max-pixels text is 268435456
    // x 4 = 1073741824 bytes.
    options.insert(
        options.end(),
        {{"--mask", "IMAGE=MASK", "the red channel of MASK becomes the alpha channel of IMAGE",
          false, true},
         {"--no-subdirs", "", "take nothing from folders given as sources"},
         {"--all-files", "", "take every file of walked folders, not only image files"},
         {"--frames", "time|resolution|page", "the dimension frames are named and read along"},
         {"--keep-going", "", "report sources that cannot be read or handled and go on"},
         {"--max-pixels", "N",
          "decode images of up to N pixels (width x height; default 268435456, 1 GiB at 4 bytes "
          "a pixel)"}});
    return options;
}

// The match is exact and case-sensitive. The pointer refers into the static table, which is const
// and so never reallocates; null means there is no such command.
const CommandSpec* FindCommand(std::string_view name) {
    const std::vector<CommandSpec>& commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [name](const CommandSpec& c) { return c.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

std::string UsageLine(const CommandSpec& command) {
    return "usage: " + std::string(kProgram) + " " + std::string(command.name) + " " +
           std::string(command.synopsis);
}

// Takes the stream because RunCli prints the same text to standard output when help is asked for
// and to standard error when no command is given.
void PrintOverallHelp(std::ostream& out) {
    out << "usage: " << kProgram << " COMMAND ARGUMENTS...\n"
        << "       " << kProgram << " --help | --version\n\n"
        << "Commands on MMP texture containers and images:\n";
    for (const CommandSpec& command : Commands()) {
        std::string head = std::string(command.name) + " " + std::string(command.synopsis);
        // Pads to 52 characters but keeps at least two spaces before the summary. "list FILE.mmp
        // [--json]" has 22 characters and is padded to 52; the head for copy has 59 and becomes
        // 61, so its summary starts further right.
        head.resize(std::max<std::size_t>(head.size() + 2, 52), ' ');
        out << "  " << head << command.summary << '\n';
    }
    // The commands with a progress line are typed out here, not derived: they are the ones whose
    // options include kQuiet or kQuietSummary, and the sentence has to change with them.
    out << "\nImage names are given and shown in UTF-8; the files store them in Windows-1251.\n"
        << "Put -- before image names that begin with '-'.\n"
        << "On a terminal, add, extract, copy, move and verify draw a progress line on standard\n"
        << "error (the count, the rate and the time left); --quiet leaves it out.\n"
        << "Exit status: 0 success, 1 failure or a problem found, 2 usage error (diff: 0 same,\n"
        << "1 different, 2 usage error or trouble).\n"
        << "Run '" << kProgram << " COMMAND --help' for the details of a command.\n";
}

void PrintCommandHelp(const CommandSpec& command) {
    std::cout << UsageLine(command) << "\n\n" << command.description << "\n\nOptions:\n";
    // Each head is put together here, so its row must own it; the descriptions can stay views
    // because they point to string literals.
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const OptionSpec& option : command.options) {
        std::string head(option.name);
        if (!option.valueName.empty()) head.append(" ").append(option.valueName);
        rows.emplace_back(head, option.description);
    }
    // ParseArguments handles these two words itself, so no command lists them and their row is
    // added here. Even a command without options, such as delete, therefore shows one row.
    rows.emplace_back("-h, --help", "show this help");
    for (auto& [head, description] : rows) {
        // Same padding rule as in the overall help, with a width of 16: "--max-pixels N" has 14
        // characters and just fits with its two spaces, while "--mask IMAGE=MASK" has 17 and grows
        // to 19.
        head.resize(std::max<std::size_t>(head.size() + 2, 16), ' ');
        std::cout << "  " << head << description << '\n';
    }
}

}  // namespace

// The table is built on the first call and shared by later ones. Its rows hold views, so their
// texts must outlive it, as string literals do.
const std::vector<CommandSpec>& Commands() {
    // Row order is the order of the overall help. The two numbers after the options are the least
    // and greatest operand counts, and the container itself counts: delete has 2 and SIZE_MAX,
    // which means FILE.mmp and at least one NAME with no practical upper limit, whereas rename
    // takes exactly 3. Descriptions carry their own line breaks, since printing does not wrap
    // them.
    static const std::vector<CommandSpec> commands = {
        {"create",
         "FILE.mmp [--force]",
         "make a new, empty container",
         "Creates FILE.mmp holding no images. The name must end in .mmp. An existing file is\n"
         "replaced only with --force.",
         {{"--force", "", "replace an existing file (its images are lost)"}},
         1,
         1,
         RunCreate},
        {"list",
         "FILE.mmp [--json]",
         "list the images of a container",
         "Prints one line per image, in file order: its name, a tab, its coding (8bit, 24bit or\n"
         "32bit), a tab, its width, a tab, its height. Control characters in names are shown as\n"
         "\\xNN. With --json: {\"file\", \"images\": [{\"index\" (from 0), \"name\", \"kind\",\n"
         "\"width\", \"height\", \"checksum\" (as stored), \"offset\", \"bytes\" (the entry's\n"
         "length in the file)}]}.",
         {kJson},
         1,
         1,
         RunList},
        {"verify",
         "FILE.mmp... [--json] [--quiet]",
         "check containers for damage",
         "Checks that each file is a well-formed container, that the data of every image is\n"
         "complete and that every image's checksum matches. Prints one line per problem,\n"
         "\"FILE: problem\", and nothing for a sound file; the exit status is 1 when a problem\n"
         "was found. With --json: {\"files\": [{\"file\", \"sound\", \"problems\": [{\"kind\",\n"
         "\"index\" (the entry, from 0; null for the file as a whole), \"offset\" and \"name\"\n"
         "(of the entry), \"text\"}]}]}, where kind is unreadable, too-large, malformed,\n"
         "truncated or checksum.",
         {kJson, kQuiet},
         1,
         SIZE_MAX,
         RunVerify},
        {"diff",
         "A.mmp B.mmp [--json]",
         "compare the images of two containers",
         "Prints one line for each image only in A.mmp (\"only in A.mmp: NAME\"), each image only\n"
         "in B.mmp (\"only in B.mmp: NAME\"), and each image in both that differs in kind, size\n"
         "or pixels (\"different: NAME: kind 8bit / 24bit, size 2x2 / 4x4\" or \"different:\n"
         "NAME: pixels\"). Images are matched by name, whatever their order; the pixel data (and\n"
         "palette) is compared by the stored checksums first, then byte for byte. The exit\n"
         "status is 0 when the two hold the same images, 1 when they differ, and 2 on a usage\n"
         "error or a file that cannot be read. With --json: {\"a\", \"b\", \"same\", \"onlyInA\",\n"
         "\"onlyInB\": [{\"index\", \"name\", \"kind\", \"width\", \"height\", \"checksum\"}],\n"
         "\"different\": [{\"name\", \"differences\" (kind, size, pixels), \"a\", \"b\"}]}.",
         {kJson},
         2,
         2,
         RunDiff},
        {"delete",
         "FILE.mmp NAME...",
         "delete images",
         "Deletes the named images from FILE.mmp. When a name is not in the file, nothing is\n"
         "deleted.",
         {},
         2,
         SIZE_MAX,
         RunDelete},
        {"rename",
         "FILE.mmp OLD NEW [--replace]",
         "rename an image",
         "Renames the image OLD to NEW. An image that already has the name NEW is replaced only\n"
         "with --replace.",
         {{"--replace", "", "delete the image named NEW first"}},
         3,
         3,
         RunRename},
        {"copy",
         "SOURCE.mmp NAME... --to DEST.mmp [--replace] [--quiet]",
         "copy images to another container",
         "Appends byte-for-byte copies of the named images of SOURCE.mmp to DEST.mmp. An image\n"
         "whose name DEST.mmp already has is not copied unless --replace is given; such names\n"
         "are reported and the exit status is 1. When a name is not in SOURCE.mmp, nothing is\n"
         "copied.",
         {kTo, kReplace, kQuiet},
         2,
         SIZE_MAX,
         RunCopy},
        {"move",
         "SOURCE.mmp NAME... --to DEST.mmp [--replace] [--quiet]",
         "move images to another container",
         "Copies as 'copy' does, then deletes from SOURCE.mmp the images that arrived in\n"
         "DEST.mmp. An image that was not copied stays in SOURCE.mmp and is reported (exit\n"
         "status 1). When copying fails, nothing is deleted.",
         {kTo, kReplace, kQuiet},
         2,
         SIZE_MAX,
         RunMove},
        {"info",
         "OBJECT... [--json]",
         "describe images",
         "Prints one line per object: the object as given, a tab, its width, a tab, its height,\n"
         "a tab, its pixel-format code (0x and hexadecimal digits), a tab, its image count. An\n"
         "object is an image file, FILE.mmp::NAME for an image of a container (FILE.mmp:: for\n"
         "its first image), or a frame of a multi-frame file: FILE::Time0000000003 (also\n"
         "Resolution and Page, with the frame number in 10 digits). An object that cannot be\n"
         "described is reported on standard error and makes the exit status 1. With --json:\n"
         "{\"objects\": [{\"object\", \"width\", \"height\", \"pixelFormat\", \"count\"}]} for "
         "the\n"
         "objects described.",
         {kJson},
         1,
         SIZE_MAX,
         RunInfo},
        {"add", "FILE.mmp SOURCE... [--bits 8|24|32] [OPTION...]", "pack images into a container",
         "Decodes every image a SOURCE stands for and appends it to FILE.mmp (made when it does\n"
         "not exist) in 8-bit palette, 24-bit or 32-bit coding. A SOURCE is an image file, a\n"
         "folder (walked with all its subfolders, taking the image files), an MMP file (all its\n"
         "images; FILE.mmp:: too), a multi-frame file (all its frames along --frames), an image\n"
         "FILE.mmp::NAME, or a frame FILE::Time0000000003; a SOURCE of - reads the sources from\n"
         "standard input, one a line (find ... | texorel-cli add FILE.mmp -). An image is named\n"
         "after its file (without extension), its name in its container (_ for an empty name),\n"
         "or its file and frame (FILE_Time0000000003); a name the container already has, in any\n"
         "letter case, gets (1), (2) ... after it. The count of images packed and renamed is\n"
         "printed at the end. A source that cannot be read or decoded (a damaged or locked\n"
         "container, a FIFO or device, a broken link) is reported by name and reason and stops\n"
         "the run (exit status 1); with --keep-going it is reported and the run goes on (exit\n"
         "status 1 at the end).",
         WithSourceOptions({
             {"--bits", "8|24|32", "the coding of the new images (default 8)"},
             {"--alpha", "", "pack a grey picture of each image's alpha channel, named NAME(mask)"},
             kQuietSummary,
         }),
         2, SIZE_MAX, RunAdd},
        {"extract", "SOURCE... -o DIR [--format bmp|png] [OPTION...]",
         "unpack images to BMP or PNG files",
         "Decodes every image a SOURCE stands for (as for 'add'; a SOURCE of - reads the sources\n"
         "from standard input, one a line) and writes it to the folder DIR as NAME.bmp, or\n"
         "NAME.png with --format png, replacing a file of that name. A 32-bit image keeps its\n"
         "alpha channel in the file: a 32-bit BMP, or a PNG with an alpha channel. Characters\n"
         "of image names that cannot stand in a file name (/, \\, :, NUL) become _, \".\" and\n"
         "\"..\" get a _ after them and an empty name becomes _, so every file lands in DIR;\n"
         "names that only this makes equal get (1), (2) ... after them, and a name too long for\n"
         "a file name is reported. A source that cannot be read or decoded is reported by name\n"
         "and reason and stops the run (exit status 1); with --keep-going it is reported and the\n"
         "run goes on (exit status 1 at the end).",
         WithSourceOptions({
             {"-o", "DIR", "the folder the files are written to (it must exist)", true},
             {"--format", "bmp|png", "the format of the files written (default bmp)"},
             {"--alpha", "",
              "write a grey picture of each image's alpha channel, NAME(mask).bmp or .png"},
             kQuietSummary,
         }),
         1, SIZE_MAX, RunExtract},
        {"preview",
         "OBJECT -o OUT.png [--size N] [--alpha]",
         "write a PNG preview of an image",
         "Decodes OBJECT (an image file, FILE.mmp::NAME or a frame FILE::Time0000000003, as for\n"
         "'info') and writes it to OUT.png, shrunk by area averaging to fit into N x N pixels\n"
         "(an image that fits already keeps its size), with its alpha channel as stored. An\n"
         "object that cannot be decoded is reported with its reason (exit status 1).",
         {{"-o", "OUT.png", "the PNG file to write (replaced when it exists)", true},
          {"--size", "N", "the largest width and height of the preview (default 256)"},
          {"--alpha", "", "write a grey picture of the image's alpha channel instead"}},
         1,
         1,
         RunPreview},
    };
    return commands;
}

// Everything goes to standard error, which keeps messages out of piped output. RunCli calls it for
// errors the parser finds and returns its result as the exit status.
int ReportUsageError(std::string_view command, std::string_view message) {
    const CommandSpec* spec = FindCommand(command);
    std::cerr << kProgram << " " << command << ": " << message << '\n';
    // A name that is not in the table only loses the usage line; the message and the hint still
    // appear.
    if (spec) std::cerr << UsageLine(*spec) << '\n';
    std::cerr << "Run '" << kProgram << " " << command << " --help' for more.\n";
    return kUsage;
}

// The first word must be a command or a program-wide option; words after a leading --help or
// --version are ignored.
int RunCli(const std::vector<std::string>& words) {
    // Running without a command counts as a usage error, though the text is the same as for
    // --help.
    if (words.empty()) {
        PrintOverallHelp(std::cerr);
        return kUsage;
    }
    const std::string& first = words.front();
    if (first == "-h" || first == "--help") {
        PrintOverallHelp(std::cout);
        return kSuccess;
    }
    if (first == "--version") {
        std::cout << kProgram << " " << TEXOREL_VERSION << '\n';
        return kSuccess;
    }
    // A word that starts with "-" is not looked up; it gets the "unknown option" wording below,
    // while a mistyped name gets "unknown command".
    const CommandSpec* command = first.starts_with("-") ? nullptr : FindCommand(first);
    if (!command) {
        ReportError((first.starts_with("-") ? "unknown option '" : "unknown command '") + first +
                    "'");
        std::cerr << "Run '" << kProgram << " --help' for the list of commands.\n";
        return kUsage;
    }
    // Leaves out the command name, so the operand limits count only what follows: "delete A.mmp x"
    // has 2 operands.
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    std::variant<ParsedArguments, UsageError> parsed =
        ParseArguments(rest, command->options, command->minOperands, command->maxOperands);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return ReportUsageError(command->name, error->message);
    const ParsedArguments& arguments = std::get<ParsedArguments>(parsed);
    // Must come before run: with help set, the parser skips the checks for required options and
    // operand counts, so "create --help" gets here with no operand at all.
    if (arguments.help) {
        PrintCommandHelp(*command);
        return kSuccess;
    }
    // From here on the operand count lies within the row's limits and each required option has a
    // non-empty value, which the command may rely on. Its result becomes the exit status
    // unchanged.
    return command->run(arguments);
}

}  // namespace texorel::cli
