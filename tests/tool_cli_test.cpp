// The tool's command line, streams and errors: what a user who mistypes,
// pipes or points at the wrong file is told.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/tool_run.h"
#include "tool/cli/commands.h"
#include "tool/io/console.h"
#include "tool/text/code_page.h"
#include "tool/text/text_form.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace {

const std::string kSample = FixturePath("sample.dat");

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool MakeFolder(const std::string& path) {
#ifdef _WIN32
  return mkdir(path.c_str()) == 0;
#else
  return mkdir(path.c_str(), 0755) == 0;
#endif
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* folder = opendir(path.c_str())) {
    while (const dirent* entry = readdir(folder)) names.push_back(entry->d_name);
    closedir(folder);
  }
  return names;
}

#ifdef _WIN32
constexpr char kFolderReason[] = "Permission denied";  // what the system says for opening a folder as a file
#else
constexpr char kFolderReason[] = "Is a directory";
#endif

TEST(ToolCommandLine, UsageErrorsNameTheCauseAndPointAtTheCommandsHelp) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"no_command", {}, "tq571res: a command is required (see 'tq571res --help')"},
      {"unknown_command", {"frobnicate"}, "tq571res: unknown command 'frobnicate' (see 'tq571res --help')"},
      {"near_command",
       {"chek", "a.dat"},
       "tq571res: unknown command 'chek'; did you mean 'check'? (see 'tq571res --help')"},
      {"near_tool_option",
       {"--verson"},
       "tq571res: unknown option '--verson'; did you mean '--version'? (see 'tq571res --help')"},
      {"option_before_command",
       {"--json", "check"},
       "tq571res: unknown option '--json': a command's options follow its name (see 'tq571res --help')"},
      {"no_file", {"check"}, "tq571res check: needs at least one FILE (see 'tq571res check --help')"},
      {"two_files",
       {"dump", "a.dat", "b.dat"},
       "tq571res dump: takes one FILE, but was given 2: 'a.dat' and 'b.dat' (see 'tq571res dump --help')"},
      {"unknown_option",
       {"dump", "--xml", kSample},
       "tq571res dump: unknown option '--xml' (see 'tq571res dump --help')"},
      {"flag_with_value",
       {"dump", "--json=yes", kSample},
       "tq571res dump: --json takes no value (see 'tq571res dump --help')"},
      {"value_missing",
       {"check", kSample, "--no-warn"},
       "tq571res check: --no-warn needs a value (CODE[,CODE...]) (see 'tq571res check --help')"},
      {"unknown_code",
       {"check", "--no-warn", "long-lin", kSample},
       "tq571res check: --no-warn: no warning has the code 'long-lin'; did you mean 'long-line'? (see 'tq571res check "
       "--help')"},
      {"empty_code",
       {"check", "--no-warn", "long-line,", kSample},
       "tq571res check: --no-warn has an empty CODE[,CODE...] in 'long-line,' (see 'tq571res check --help')"},
      {"format_misspelt",
       {"check", "--format", "consise", kSample},
       "tq571res check: --format: 'consise' is none of full, concise, json, sarif, github, jsonl, junit, checkstyle, "
       "gitlab, html; did you mean 'concise'? "
       "(see 'tq571res check --help')"},
      {"color_misspelt",
       {"check", "--color", "allways", kSample},
       "tq571res check: --color: 'allways' is none of auto, always, never; did you mean 'always'? (see 'tq571res "
       "check --help')"},
      {"record_without_monitor",
       {"record", kSample, "--mode", "640x480"},
       "tq571res record: needs --monitor NAME or --all (see 'tq571res record --help')"},
      {"record_width_not_a_number",
       {"record", kSample, "--monitor", "A", "--width", "wide", "--height", "480"},
       "tq571res record: --width: \"wide\" is not a whole number from 0 to 4294967295 (see 'tq571res record --help')"},
      {"refresh_past_32_bits",
       {"record", kSample, "--monitor", "A", "--width", "640", "--height", "480", "--refresh", "4294967356"},
       "tq571res record: --refresh: \"4294967356\" is not a whole number from 0 to 4294967295 (see 'tq571res "
       "record --help')"},
      {"dmt_id_with_a_tail",
       {"timing", "0x04zzz"},
       "tq571res timing: \"0x04zzz\" is not a DMT ID: hex digits after 0x, such as 0x55 (see 'tq571res timing "
       "--help')"},
      {"dmt_id_past_32_bits",
       {"timing", "0x100000004"},
       "tq571res timing: \"0x100000004\" is not a DMT ID: hex digits after 0x, such as 0x55 (see 'tq571res timing "
       "--help')"},
      {"memory_base_past_32_bits",
       {"export", kSample, "--mode", "640x480", "--monitor", "A", "--memsize", "2", "--membase", "0x1D0000000"},
       "tq571res export: --membase: \"0x1D0000000\" is not a hexadecimal number; give C0000000, D0000000 or "
       "E0000000 (see 'tq571res export --help')"},
      {"mode_twice",
       {"export", kSample, "--mode", "640x480", "--mode", "800x600"},
       "tq571res export: --mode is given twice (see 'tq571res export --help')"},
      {"mode_malformed",
       {"export", kSample, "--mode", "640"},
       "tq571res export: --mode: \"640\" is not WxH, WxHxR or none (such as 800x600x60) (see 'tq571res export "
       "--help')"},
      {"export_without_mode",
       {"export", kSample},
       "tq571res export: needs --mode WxH[xR] or --mode none (see 'tq571res export --help')"},
      {"show_with_argument",
       {"show", "x"},
       "tq571res show: takes no argument, but was given 'x' (see 'tq571res show --help')"},
      // Standard input is read once: a second "-" would be an empty file.
      {"standard_input_twice",
       {"check", "-", "-"},
       "tq571res check: '-' (standard input) may stand for one input of a run, but was given 2 times (see "
       "'tq571res check --help')"},
      {"standard_input_for_edid_and_file",
       {"check", "--edid", "-", "-"},
       "tq571res check: '-' (standard input) may stand for one input of a run, but was given 2 times (see "
       "'tq571res check --help')"},
      {"standard_input_for_export_and_data",
       {"show", "--reg", "-", "--data", "-"},
       "tq571res show: '-' (standard input) may stand for one input of a run, but was given 2 times (see "
       "'tq571res show --help')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err + "\n");
  }
}

TEST(ToolCommandLine, TheHelpEndsWhole) {
  const ToolRun run = Tool({"--help"});
  EXPECT_NE(run.out.find("  -h, --help  Show this help; after a command, that command's help\n"), std::string::npos)
      << run.out;
}

// The summaries stand in one column beside the longest name, whatever its length.
TEST(ToolCommandLine, TheCommandListMakesRoomForItsLongestName) {
  const CommandSpec ten{"tencharcmd", "Ten characters", nullptr, 0, nullptr, 0, 0, nullptr};
  const CommandSpec two{"ab", "Two characters", nullptr, 0, nullptr, 0, 0, nullptr};
  const Command commands[] = {{&ten, nullptr}, {&two, nullptr}};
  const Command* const list[] = {&commands[0], &commands[1]};
  EXPECT_EQ(CommandList(list, 2), "  tencharcmd  Ten characters\n  ab          Two characters\n");
}

TEST(ToolCommandLine, NoWarnRepeatsTakesCommaListsAndNeverSwallowsAFile) {
  const std::string noisy = WriteScratchFile("noisy.dat", "DefMode=640x480x60\nMemSize=2 \nX\n[M]\nName=A\n\n");
  const std::string other = WriteScratchFile("other.dat", "DefMode=640x480x60\nMemSize=2\n");
  const ToolRun all = CheckLines({"check", noisy});
  ASSERT_NE(all.out.find("[trailing-blank]"), std::string::npos) << all.out;
  ASSERT_NE(all.out.find("[ignored-line]"), std::string::npos) << all.out;
  ASSERT_NE(all.out.find("[empty-monitor]"), std::string::npos) << all.out;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check", "--no-warn", "trailing-blank,ignored-line", noisy, other},
           {"check", "--no-warn", "trailing-blank", "--no-warn=ignored-line", noisy, other},
           {"check", noisy, "--no-warn", "trailing-blank", other, "--no-warn", "ignored-line"}}) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find("[trailing-blank]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[ignored-line]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(noisy + ": ok: 1 monitor, 0 timings, 1 warning\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(other + ": ok: 0 monitors, 0 timings, 1 warning\n"), std::string::npos) << run.out;
  }
  // After "--" a name that looks like an option is a file.
  const ToolRun run = CheckLines({"check", "--", "--no-warn"});
  EXPECT_EQ(run.out, "--no-warn: error: cannot open: No such file or directory [cannot-open]\n--no-warn: failed\n");
}

TEST(ToolCommandLine, HelpComesFromTheCommandsOwnTable) {
  ToolRun run = CheckLines({"check", "--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.find("Usage: tq571res check [OPTIONS] FILE...\n"), 0u) << run.out;
  for (const char* option : {"--json", "--strict", "--no-warn CODE[,CODE...]", "-h, --help"}) {
    EXPECT_NE(run.out.find("  " + std::string(option)), std::string::npos) << option;
  }
  run = Tool({"export", "-h"});
  EXPECT_NE(run.out.find("  -o, --output OUT"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  --force"), std::string::npos) << run.out;
  run = Tool({"--help"});
  for (const char* command : {"check", "dump", "record", "export", "apply", "show"}) {
    EXPECT_NE(run.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  }
}

TEST(ToolStreams, EveryCommandThatReadsADataFileReadsStandardInput) {
  const std::string bytes = ReadWholeFile(kSample);
  const std::vector<std::vector<std::string>> commands = {
      {"check", "FILE"},
      {"dump", "FILE"},
      {"dump", "--json", "FILE"},
      {"record", "FILE", "--monitor", "Super VGA 800x600", "--mode", "800x600x72"},
      {"export", "FILE", "--mode", "800x600x72", "--monitor", "Super VGA 800x600", "--memsize", "2", "--membase",
       "D0000000"},
      {"export", "FILE", "--mode", "800x600x72", "--monitor", "Super VGA 800x600", "--memsize", "2", "--membase",
       "D0000000", "-o", "-"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    std::vector<std::string> fromFile = command;
    std::vector<std::string> fromInput = command;
    for (std::size_t i = 0; i < command.size(); ++i) {
      if (command[i] == "FILE") fromFile[i] = kSample, fromInput[i] = "-";
    }
    const ToolRun byFile = Tool(fromFile);
    const ToolRun byInput = ToolWithInput(fromInput, bytes);
    ASSERT_EQ(byFile.code, 0) << byFile.err;
    EXPECT_EQ(byInput.code, 0) << byInput.err;
    EXPECT_EQ(byInput.out, Replace(byFile.out, kSample, "<stdin>"));
    EXPECT_EQ(byInput.err, byFile.err);
  }
}

TEST(ToolErrors, OpenFailuresNameTheFileAndTheSystemsReason) {
  const std::string missing = FixturePath("no such file.dat");
  const std::string folder = FixturePath("");
  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {{"missing", missing, "No such file or directory"}, {"directory", folder, kFolderReason}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = c.path + ": cannot open: " + c.reason + "\n";
    EXPECT_EQ(CheckLines({"check", c.path}).out,
              c.path + ": error: cannot open: " + c.reason + " [cannot-open]\n" + c.path + ": failed\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"dump", c.path},
             {"record", c.path, "--all", "--mode", "640x480"},
             {"export", c.path, "--mode", "640x480", "--monitor", "A", "--memsize", "1", "--membase", "C0000000"}}) {
      const ToolRun run = Tool(args);
      EXPECT_EQ(run.code, 1) << args[0];
      EXPECT_EQ(run.out, "") << args[0];
      EXPECT_EQ(run.err, "tq571res: " + line) << args[0];
    }
  }
}

#ifdef __GLIBC__
// A stream that gives its bytes and then fails, as a pipe or a disk can.
ssize_t ReadThenFail(void* cookie, char* into, size_t size) {
  auto* left = static_cast<std::string*>(cookie);
  if (left->empty()) {
    errno = EIO;
    return -1;
  }
  const std::size_t n = std::min(size, left->size());
  left->copy(into, n);
  left->erase(0, n);
  return static_cast<ssize_t>(n);
}

TEST(ToolErrors, AReadErrorPartWayIsAFailureOfThatFileNeverOk) {
  std::string left = ReadWholeFile(kSample).substr(0, 100);
  cookie_io_functions_t io{ReadThenFail, nullptr, nullptr, nullptr};
  std::FILE* in = fopencookie(&left, "r", io);
  ASSERT_NE(in, nullptr);
  std::string out;
  std::string err;
  EXPECT_EQ(RunTq571res({"check", "-", kSample}, in, &out, &err), 1);
  std::fclose(in);
  EXPECT_EQ(out.find("<stdin>: error: read error after 100 bytes: Input/output error [read-error]\n<stdin>: failed\n" +
                     kSample + ":"),
            0u)
      << out;
  EXPECT_NE(out.find(kSample + ": ok: "), std::string::npos) << "the next file is still checked";
}
#endif

std::vector<std::string> ExportArgs(const std::string& data, const std::string& mode, const std::string& monitor) {
  return {"export", data, "--mode", mode, "--monitor", monitor, "--memsize", "2", "--membase", "D0000000"};
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ExportSaysWhatItDoes, ADataFileThatDoesNotLoadIsRefusedUnlessForced) {
  const std::string broken = WriteScratchFile("export_broken.dat", ReadWholeFile(kSample) + "[X]\n");
  const std::string out = WriteScratchFile("export_broken.reg", "untouched");
  const std::vector<std::string> args = With(ExportArgs(broken, "800x600x72", "Super VGA 800x600"), {"-o", out});
  ToolRun run = Tool(args);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, broken +
                         ":249:1: error: unknown section \"[X]\": sections begin \"[M\" (monitor) or \"[T\" "
                         "(timing), in upper case [unknown-section]\ntq571res: " +
                         broken +
                         " does not load, so nothing was written; --force writes what OK in the dialog would commit "
                         "over what it loaded\n");
  EXPECT_EQ(ReadWholeFile(out), "untouched");

  // Forced, it writes what the dialog would: the mode lines never linked, so no timing.
  run = Tool(With(args, {"--force"}));
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(ReadWholeFile(out).find("\"Crttiming\"=-\r\n"), std::string::npos);
  EXPECT_NE(run.err.find("tq571res: warning: monitor \"Super VGA 800x600\" gets no timing for the default mode "
                         "800x600 at 72 Hz: the file does not load (unknown section at line 249)"),
            std::string::npos)
      << run.err;
}

TEST(ExportSaysWhatItDoes, NoTimingWarnsAndStrictWritesNothing) {
  const std::string out = WriteScratchFile("export_none.reg", "untouched");
  const std::vector<std::string> args = With(ExportArgs(kSample, "1024x768x85", "Multisync 1024x768"), {"-o", out});
  const std::string warning =
      "tq571res: warning: monitor \"Multisync 1024x768\" gets no timing for the default mode 1024x768 at 85 Hz: none "
      "of its timings of 1024x768 is accepted; the file ends with no Crttiming, and importing it deletes Crttiming\n";
  ToolRun run = Tool(With(args, {"--strict"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, warning + "tq571res: --strict: nothing was written\n");
  EXPECT_EQ(ReadWholeFile(out), "untouched");

  run = Tool(args);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, warning);
  EXPECT_NE(ReadWholeFile(out).find("\"Crttiming\"=-\r\n\r\n"), std::string::npos);

  run = Tool(ExportArgs(kSample, "none", "Multisync 1024x768"));
  EXPECT_EQ(run.err,
            "tq571res: warning: monitor \"Multisync 1024x768\" gets no timing: the device key holds no "
            "default mode; the file ends with no Crttiming, and importing it deletes Crttiming\n");
}

TEST(ExportSaysWhatItDoes, AModeWithoutARateNamesTheTimingItChose) {
  ToolRun run = Tool(ExportArgs(kSample, "800x600", "Super VGA 800x600"));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err,
            "tq571res: note: --mode 800x600 gives no rate, so the first timing of that size was chosen: mode "
            "line \"T:800x600x56\" at 56 Hz (the monitor also lists 60, 72 and 75 Hz); to require a rate, give "
            "--mode 800x600x56 or another\n");
  run = Tool(ExportArgs(kSample, "800x600x60", "Super VGA 800x600"));
  EXPECT_EQ(run.err, "");
}

TEST(ExportSaysWhatItDoes, TheOutputFileIsWrittenWholeOrNotAtAll) {
  const std::string folder = WriteScratchFile("export_folder", "");
  const std::string out = folder + "/key.reg";
  const std::string blocked = folder + "/blocked.reg";
  auto clean = [&] {
    std::remove(out.c_str());
    rmdir(blocked.c_str());
    std::remove(folder.c_str());
    rmdir(folder.c_str());
  };
  clean();
  ASSERT_TRUE(MakeFolder(folder));
  const std::vector<std::string> args = ExportArgs(kSample, "800x600x72", "Super VGA 800x600");
  const std::string expected = Tool(args).out;

  std::FILE* old = std::fopen(out.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("an older, longer file that must not show through the new one at its end\n", old);
  std::fclose(old);
  ToolRun run = Tool(With(args, {"-o", out}));
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(out), expected);

  // A target that cannot be replaced leaves nothing behind, not even the temporary file.
  ASSERT_TRUE(MakeFolder(blocked));
  run = Tool(With(args, {"-o", blocked}));
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.find("tq571res: cannot write " + blocked + ": "), 0u) << run.err;
  run = Tool(With(args, {"-o", folder + "/no such folder/key.reg"}));
  EXPECT_EQ(run.err, "tq571res: cannot write " + folder + "/no such folder/key.reg: No such file or directory\n");

  std::size_t entries = 0;
  for (const std::string& name : ListFolder(folder)) entries += name != "." && name != "..";
  EXPECT_EQ(entries, 2u) << "key.reg and blocked.reg only";
  clean();
}

#ifdef _WIN32
constexpr DWORD kHungExitCode = 124;  // as timeout(1) reports one

// The real executable with its standard streams on files, as a script that
// redirects them sees it; returns its exit code, -1 when it cannot run, or
// kHungExitCode when it ran past a minute.
// The arguments are UTF-8, and reach it as the system holds them, in UTF-16.
int RunToolProcess(const std::string& arguments, const std::string& input, std::string* out, std::string* err) {
  const std::string inPath = WriteScratchFile("process_in.bin", input);
  const std::string outPath = WriteScratchFile("process_out.bin", "");
  const std::string errPath = WriteScratchFile("process_err.bin", "");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  auto open = [&inherit](const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, 0, nullptr);
  };
  HANDLE in = open(inPath, GENERIC_READ, OPEN_EXISTING);
  HANDLE outFile = open(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE errFile = open(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = outFile;
  startup.hStdError = errFile;
  PROCESS_INFORMATION process = {};
  const std::u16string wide = Utf16FromUtf8(std::string("\"") + TQ_TOOL_EXE + "\" " + arguments);
  std::wstring command(wide.begin(), wide.end());
  DWORD code = static_cast<DWORD>(-1);
  if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    // A run that hangs fails its test instead of the whole suite.
    constexpr DWORD kLongestRunMs = 60000;
    if (WaitForSingleObject(process.hProcess, kLongestRunMs) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, kHungExitCode);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  CloseHandle(outFile);
  CloseHandle(errFile);
  *out = ReadWholeFile(outPath);
  *err = ReadWholeFile(errPath);
  return static_cast<int>(code);
}

// A name that the ANSI code page cannot hold ("€" is none of Latin-1's) opens,
// is written and is shown in UTF-8.
TEST(ToolProcess, FileNamesOutsideTheCodePageOpenAndAreWritten) {
  const std::string data = WriteScratchFile("f\xC3\xBCr_\xE2\x82\xAC.dat", "");
  const std::u16string wide = Utf16FromUtf8(data);
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string sample = ReadWholeFile(kSample);
  DWORD written = 0;
  WriteFile(file, sample.data(), static_cast<DWORD>(sample.size()), &written, nullptr);
  CloseHandle(file);
  std::string out;
  std::string err;
  EXPECT_EQ(RunToolProcess("check --format concise \"" + data + "\"", "", &out, &err), 0) << err;
  EXPECT_NE(out.find(data + ": ok: 5 monitors"), std::string::npos) << out;

  const std::string reg = data.substr(0, data.size() - 4) + ".reg";
  const std::u16string wideReg = Utf16FromUtf8(reg);
  EXPECT_EQ(RunToolProcess("export \"" + data +
                               "\" --mode 800x600x72 --monitor \"Super VGA 800x600\" --memsize 2 "
                               "--membase D0000000 -o \"" +
                               reg + "\"",
                           "", &out, &err),
            0)
      << err;
  EXPECT_NE(GetFileAttributesW(reinterpret_cast<const wchar_t*>(wideReg.c_str())), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(reinterpret_cast<const wchar_t*>(wideReg.c_str()));
  DeleteFileW(reinterpret_cast<const wchar_t*>(wide.c_str()));
}

// Binary streams: the registry file's CR LF once, standard input's CR LF and
// Ctrl-Z left to the reader, which applies text mode itself.
TEST(ToolProcess, RedirectedStreamsCarryExactlyTheToolsBytes) {
  std::string out;
  std::string err;
  const std::string args = "--mode 800x600x72 --monitor \"Super VGA 800x600\" --memsize 2 --membase D0000000";
  ASSERT_EQ(RunToolProcess("export \"" + kSample + "\" " + args, "", &out, &err), 0) << err;
  const ToolRun inProcess = Tool(ExportArgs(kSample, "800x600x72", "Super VGA 800x600"));
  EXPECT_EQ(out, inProcess.out);
  EXPECT_EQ(out.find("\r\r"), std::string::npos);

  // CR LF reads as LF, a lone CR stays, Ctrl-Z ends the content: once, by
  // the reader. Applied twice, CR CR LF would lose both CRs.
  const std::string data = "DefMode=640x480x60\r\nMemSize=2\r\n[M]\r\nName=Caf\xE9\rX\r\r\n\r\n\x1A[X]\r\n";
  ASSERT_EQ(RunToolProcess("dump -", data, &out, &err), 0) << err;
  EXPECT_EQ(out, ToolWithInput({"dump", "-"}, data).out);
  EXPECT_NE(out.find("  \"Caf\xC3\xA9\\rX\\r\"\n"), std::string::npos) << out;
  EXPECT_EQ(RunToolProcess("check -", data, &out, &err), 0) << err;
  EXPECT_EQ(out, ToolWithInput({"check", "-"}, data).out);
}
#else
TEST(ToolProcess, AnOutputThatCannotBeWrittenFailsAndSaysWhy) {
  const std::string err = WriteScratchFile("full_err.txt", "");
  const std::string command =
      std::string("\"") + TQ_TOOL_EXE + "\" check \"" + kSample + "\" >/dev/full 2>\"" + err + "\"";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadWholeFile(err), "tq571res: cannot write standard output: No space left on device\n");
}

// A long report is written as it is made, in pieces, with the same bytes as
// the report held whole; a write that fails part way still fails the run,
// and says so once.
TEST(ToolProcess, ALongReportIsWrittenAsItIsMadeWithTheBytesOfTheWholeReport) {
  std::string data = "DefMode=640x480x60\nMemSize=2\n[Monitor]\nName=M\nMode=T:640x480x60\n\n";
  for (int i = 0; i < 3000; ++i) data += "[T:" + std::to_string(i) + "x480x60]\nPixelClock=25.175\n\n";
  const std::string path = WriteScratchFile("long_report.dat", data);
  const std::string out = WriteScratchFile("long_report_out.txt", "");
  const std::string err = WriteScratchFile("long_report_err.txt", "");
  const ToolRun whole = Tool({"check", path});
  ASSERT_GT(whole.out.size(), 4 * kPassOnSize);
  const std::string tool = std::string("\"") + TQ_TOOL_EXE + "\" check \"" + path + "\"";
  int status = std::system((tool + " >\"" + out + "\" 2>\"" + err + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), whole.code);
  EXPECT_EQ(ReadWholeFile(out), whole.out);
  EXPECT_EQ(ReadWholeFile(err), whole.err);

  status = std::system((tool + " >/dev/full 2>\"" + err + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadWholeFile(err), "tq571res: cannot write standard output: No space left on device\n");
}
#endif

TEST(Console, Utf8BecomesUtf16WithEveryMalformedByteReplaced) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ascii", "Vga 640", u"Vga 640"},
      {"latin1_as_utf8", "Caf\xC3\xA9", u"Caf\u00E9"},
      {"three_bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four_bytes", "\xF0\x9F\x96\xA5", u"\U0001F5A5"},
      {"lone_8bit_byte", "Caf\xE9!", u"Caf\uFFFD!"},
      {"cut_short", "\xE2\x82", u"\uFFFD\uFFFD"},
      {"overlong", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past_unicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Utf16FromUtf8(c.utf8) == c.utf16);
    // And back, as a Windows argument comes in: the valid ones whole.
    if (c.utf16.find(u'\uFFFD') == std::u16string::npos) {
      EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    }
  }
  const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(Utf8FromUtf16(loneSurrogate),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace

// Held against a bound, the distance is the whole table's up to the bound, and one over it past that.
TEST(EditDistance, WithinABoundIsTheWholeDistanceUpToIt) {
  unsigned seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char letters[] = "aAbxX:0";
  for (int round = 0; round < 3000; ++round) {
    std::string a(next() % 12, ' ');
    std::string b(next() % 12, ' ');
    for (char& c : a) c = letters[next() % (sizeof letters - 1)];
    for (char& c : b) c = letters[next() % (sizeof letters - 1)];
    const std::size_t whole = FoldedEditDistance(a, b);
    for (std::size_t most = 0; most < 6; ++most) {
      ASSERT_EQ(FoldedEditDistanceWithin(a, b, most), std::min(whole, most + 1)) << a << " / " << b << " " << most;
    }
  }
}

// Each code page the tool knows gives each of its characters as the system
// does, and back; the tool takes its data file's texts in the one given.
TEST(CodePages, EachCharacterReadsAsTheSystemsAndBack) {
  const struct {
    unsigned page;
    unsigned char byte;
    const char* utf8;
  } known[] = {{1252, 0x80, "\xE2\x82\xAC"}, {1251, 0xCC, "\xD0\x9C"},    {1250, 0x8A, "\xC5\xA0"},
               {1253, 0xC1, "\xCE\x91"},     {874, 0xA1, "\xE0\xB8\x81"}, {1255, 0xE0, "\xD7\x90"},
               {1256, 0xC7, "\xD8\xA7"},     {1257, 0xC0, "\xC4\x84"},    {1254, 0xD0, "\xC4\x9E"},
               {1258, 0xD2, "\xCC\x89"}};
  std::string why;
  for (const auto& k : known) {
    SCOPED_TRACE(k.page);
    ASSERT_TRUE(SetTextCodePage(k.page, &why)) << why;
    EXPECT_EQ(AnsiToUtf8(std::string(1, static_cast<char>(k.byte))), k.utf8);
    // Every byte that is a character comes back as itself.
    for (unsigned b = 0x20; b < 0x100; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::string utf8 = AnsiToUtf8(one);
      std::string back;
      if (utf8 == "\xEF\xBF\xBD") continue;  // no character in this page
      ASSERT_TRUE(Utf8ToAnsi(utf8, &back)) << b;
      EXPECT_EQ(back, one) << b;
    }
  }
  EXPECT_FALSE(SetTextCodePage(932, &why));
  EXPECT_NE(why.find("874, 1250"), std::string::npos) << why;
  ASSERT_TRUE(SetTextCodePage(kDefaultCodePage, &why));

  // A data file of code page 1251 names its monitor as that page shows it.
  const std::string name1251 = "\xCC\xEE\xED\xE8\xF2\xEE\xF0";  // "Монитор"
  const std::string text = Replace(ReadWholeFile(kSample), "Super VGA 800x600", name1251);
  const std::string file = WriteScratchFile("cp1251.dat", text);
  const ToolRun dump = Tool({"dump", "--json", "--codepage", "1251", file});
  EXPECT_NE(dump.out.find("\"\xD0\x9C\xD0\xBE\xD0\xBD\xD0\xB8\xD1\x82\xD0\xBE\xD1\x80\""), std::string::npos)
      << dump.out.substr(0, 400);
  const std::string reg = WriteScratchFile("cp1251.reg", "");
  const ToolRun exported = Tool({"export", file, "--mode", "800x600x72", "--monitor",
                                 "\xD0\x9C\xD0\xBE\xD0\xBD\xD0\xB8\xD1\x82\xD0\xBE\xD1\x80", "--memsize", "2",
                                 "--membase", "D0000000", "--encoding", "utf-16", "--codepage", "1251", "-o", reg});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_NE(ReadWholeFile(reg).find(std::string("\x1C\x04\x3E\x04\x3D\x04", 6)), std::string::npos)
      << "Монитор in UTF-16LE";
  const ToolRun unknown = Tool({"dump", "--codepage", "932", file});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("code page 932 is none the tool converts"), std::string::npos) << unknown.err;
}
