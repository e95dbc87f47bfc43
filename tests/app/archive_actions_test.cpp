// The archive actions as a user meets them: the program run as a process, in the Russian language
// whose texts are the built-in ones, on the sample archives written by a real logger and on small
// files made here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "program_run.h"
#include "test_files.h"
#include "settings/builtin_texts.h"
#include "settings/text_format.h"
#include "tests/archive/archive_test_support.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;
using test::ReadWhole;
using test::WriteWhole;

// The sample key as 32 hexadecimal digits; tests also pass it in lower case and cut, extend or
// spoil it to get a malformed key.
const std::string kSampleKey = "3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4E";

// Expected output is built from the same built-in texts the program prints in this language,
// looked up by id.
std::string Builtin(std::uint16_t id) { return std::string(GetBuiltinText(id)); }

// The cells of a text table's line: its columns are two or more spaces apart.
std::vector<std::string> Cells(const std::string& line) {
    // Splitting on runs of two or more spaces keeps single spaces inside a cell, such as a value
    // followed by its bracketed time; with -1 the iterator yields the pieces between gaps, so a
    // line that starts with a gap gives an empty first cell, as the blank channel cells in the
    // expected tables show.
    static const std::regex gap(" {2,}");
    return {std::sregex_token_iterator(line.begin(), line.end(), gap, -1), std::sregex_token_iterator()};
}

// Text after the last newline is dropped, so output that ends with a newline gives exactly its
// lines and no empty last one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class ArchiveActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per process id keeps runs at the same time apart; removing it first clears what
        // a killed earlier run left.
        home_ = fs::temp_directory_path() / ("trv-arcli-" + std::to_string(getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "work");
        samples_ = test::SamplesFolder();
        // Each test works on copies of the three samples and the key file, so tests that write or
        // change files never touch the samples.
        for (const char* name : {"2026-11-02.csv", "2026-11-03.csv", "2026-11-04.csv", "signature.key"})
            fs::copy_file(samples_ + "/" + name, Work(name));
    }
    void TearDown() override { fs::remove_all(home_); }

    // Runs the program in Russian with the words given.
    ProgramResult Run(std::vector<std::string> arguments) {
        // The language option goes first so that every expected text can come from the built-in
        // texts.
        arguments.insert(arguments.begin(), {"-l", "Russian"});
        return test::RunProgram({std::move(arguments), home_.string(), "", 0});
    }
    std::string Work(const std::string& name) const { return (home_ / "work" / name).string(); }
    // SetUp does not make the out folder: remove-sign creates it itself, while the merge test
    // makes it first.
    std::string Out(const std::string& name) const { return (home_ / "out" / name).string(); }

    // Three small archives: channel 1 has 5, 9, 9 then 1, 20; channel 2 has 1,5, +2, -3,25 and
    // nothing; channel 3 has a value only at 00:20 of the first day.
    std::vector<std::string> ValueFiles() {
        const std::string a = Work("values/2026-11-02.csv"), b = Work("values/2026-11-03.csv");
        fs::create_directories(home_ / "work" / "values");
        // Values use a decimal comma and may carry a sign ("+2" reads as 2); "x" and "Нет" are not
        // values, so the first file's channel 3 has a value only in its last line and the second
        // file's channel 2 shows as undefined.
        WriteWhole(a, "Time;Ch1;Ch2;Ch3\r\n" + test::DataLine("00:00:00", {"5", "1,5", "x"}) + "\r\n" +
                          test::DataLine("00:10:00", {"9", "+2", ""}) + "\r\n" +
                          test::DataLine("00:20:00", {"9", "-3,25", "7"}) + "\r\n");
        WriteWhole(b, "Time;Ch1;Ch2;Ch3\r\n" + test::DataLine("00:00:00", {"1", "Нет", ""}) + "\r\n" +
                          test::DataLine("00:10:00", {"20", "", ""}) + "\r\n");
        return {a, b};
    }

    fs::path home_;
    std::string samples_;
};

// Both key forms must give the same results, and the files are named out of name order to show
// results come in the order given.
TEST_F(ArchiveActionsTest, CheckSignNamesEachFileWithItsResult) {
    for (const std::vector<std::string>& key :
         {std::vector<std::string>{"--key", kSampleKey}, std::vector<std::string>{"--key-file", Work("signature.key")}}) {
        std::vector<std::string> args = {"-a", "check-sign", key[0], key[1]};
        for (const char* name : {"2026-11-03.csv", "2026-11-02.csv", "2026-11-04.csv"}) args.push_back(Work(name));
        const ProgramResult r = Run(args);
        // Status 7 comes from the mix of results: the second sample alone, run below, gives 0.
        EXPECT_EQ(r.status, 7) << key[0];
        EXPECT_EQ(r.output, Work("2026-11-03.csv") + ": " + Builtin(296) + "\n" + Work("2026-11-02.csv") + ": " +
                                Builtin(295) + "\n" + Work("2026-11-04.csv") + ": " + Builtin(294) + "\n")
            << key[0];
    }
    const ProgramResult matched = Run({"-a", "check-sign", "--key", kSampleKey, Work("2026-11-03.csv")});
    EXPECT_EQ(matched.status, 0);
    EXPECT_EQ(matched.output, Work("2026-11-03.csv") + ": " + Builtin(296) + "\n");
    // A key given in lower-case digits is the same key.
    std::string lower = kSampleKey;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Run({"-a", "check-sign", "--key", lower, Work("2026-11-03.csv")}).status, 0);
}

TEST_F(ArchiveActionsTest, CheckSignLocatesTheChangedLineAndTakesFoldersInNameOrder) {
    // A folder stands for its archives sorted by name, and the key file in it is not listed;
    // --locate turns the changed file's result into a text carrying the line where it differs, 93
    // here.
    const ProgramResult r = Run({"-a", "check-sign", "--locate", "--key", kSampleKey, (home_ / "work").string()});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.output, Work("2026-11-02.csv") + ": " + FormatText(Builtin(3001), 93u) + "\n" +
                            Work("2026-11-03.csv") + ": " + Builtin(296) + "\n" + Work("2026-11-04.csv") + ": " +
                            Builtin(294) + "\n");
}

TEST_F(ArchiveActionsTest, CheckSignFailures) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const std::string good = Work("2026-11-03.csv");
    const std::string missing = Work("absent.csv");
    // Each case gives the words after the action, the status and the whole output; 1 is a mistake
    // in the words, found before any file is read, 4 a file that cannot be used, and 7 wins over 4
    // when some file did not match, as the two cases with the missing file show.
    const Case cases[] = {
        {{good}, 1, FormatText(Builtin(3014), "--key | --key-file") + "\n"},
        {{"--key", kSampleKey, "--key-file", Work("signature.key"), good}, 1,
         FormatText(Builtin(3015), "--key", "--key-file") + "\n"},
        // 31 digits: a digit lost from the key; it is not taken as a text key.
        {{"--key", kSampleKey.substr(1), good}, 1, Builtin(3016) + "\n"},
        {{"--key", kSampleKey + "0", good}, 1, Builtin(3016) + "\n"},
        {{"--key", kSampleKey.substr(0, 31) + "G", good}, 1, Builtin(3016) + "\n"},
        {{"--key", kSampleKey}, 1, Builtin(3017) + "\n"},
        // A folder that holds its archives one level down is named, with the reason.
        {{"--key", kSampleKey, (home_ / "empty").string()}, 1, FormatText(Builtin(3153), (home_ / "empty").string()) + "\n"},
        {{"--key-file", Work("none.key"), good}, 4, Work("none.key") + ": " + Builtin(274) + "\n"},
        // Not the 16 key bytes: a short file, and the 32 digits saved as text with a line end.
        {{"--key-file", Work("short.key"), good}, 4, FormatText(Builtin(3121), Work("short.key")) + "\n"},
        {{"--key-file", Work("text.key"), good}, 4, FormatText(Builtin(3121), Work("text.key")) + "\n"},
        {{"--key", kSampleKey, good, missing}, 4, good + ": " + Builtin(296) + "\n" + missing + ": " + Builtin(297) + "\n"},
        {{"--key", kSampleKey, missing, Work("2026-11-04.csv")}, 7,
         missing + ": " + Builtin(297) + "\n" + Work("2026-11-04.csv") + ": " + Builtin(294) + "\n"},
        // A text key of at most 8 characters is a key; these files were not signed with it.
        {{"--key", "пароль", good}, 7, good + ": " + Builtin(295) + "\n"},
    };
    // The files the cases name are made after the table is built, which works because the table
    // holds only their paths.
    fs::create_directories(home_ / "empty");
    test::WriteFile(Work("short.key"), "abc");
    // The digits plus a newline make 33 bytes, not 16, so this file is refused like the short one.
    test::WriteFile(Work("text.key"), kSampleKey + "\n");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-a", "check-sign"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = Run(args);
        // The first word and the expected output identify the failing case in the message.
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.output;
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(ArchiveActionsTest, RemoveSignWritesTheUnsignedCopyAndAsksBeforeReplacingIt) {
    // The third sample is the second with its blocks removed, written independently of our code.
    const std::string unsigned_ = ReadWhole(Work("2026-11-04.csv"));
    // With no existing output the unsigned copy is written under the same name in the -o folder
    // and nothing is printed; it must equal the third sample byte for byte.
    const ProgramResult first = Run({"-a", "remove-sign", "-o", (home_ / "out").string(), Work("2026-11-03.csv")});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.output, "");
    EXPECT_EQ(ReadWhole(Out("2026-11-03.csv")), unsigned_);

    // Other content in place of the copy shows whether a later run replaces it.
    WriteWhole(Out("2026-11-03.csv"), "kept");
    const ProgramResult refused = Run({"-a", "remove-sign", "-o", (home_ / "out").string(), Work("2026-11-03.csv"),
                                       Work("2026-11-02.csv")});
    // The refused file gives status 4, yet the other file given is still written.
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.output, FormatText(Builtin(3020), Out("2026-11-03.csv")) + "\n");
    EXPECT_EQ(ReadWhole(Out("2026-11-03.csv")), "kept");
    EXPECT_TRUE(fs::exists(Out("2026-11-02.csv"))) << "the other file is still written";

    // --skip-existing leaves the existing file alone and still ends with status 0.
    const ProgramResult skipped = Run({"-a", "remove-sign", "--skip-existing", "-o", (home_ / "out").string(),
                                       Work("2026-11-03.csv")});
    EXPECT_EQ(skipped.status, 0);
    EXPECT_EQ(ReadWhole(Out("2026-11-03.csv")), "kept");

    // With --overwrite and the whole folder as input the copy is replaced, and the already
    // unsigned third sample comes out unchanged.
    const ProgramResult replaced = Run({"-a", "remove-sign", "--overwrite", "-o", (home_ / "out").string(),
                                        (home_ / "work").string()});
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(ReadWhole(Out("2026-11-03.csv")), unsigned_);
    EXPECT_EQ(ReadWhole(Out("2026-11-04.csv")), unsigned_);
}

TEST_F(ArchiveActionsTest, RemoveSignFailures) {
    const std::string source = Work("2026-11-03.csv");
    const std::string signedBytes = ReadWhole(source);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    WriteWhole(Work("file"), "x");
    // -o is required, --overwrite and --skip-existing exclude each other, files are required, and
    // a path through a regular file cannot become a folder.
    const Case cases[] = {
        {{source}, 1, FormatText(Builtin(3014), "-o") + "\n"},
        {{"-o", Out(""), "--overwrite", "--skip-existing", source}, 1,
         FormatText(Builtin(3015), "--overwrite", "--skip-existing") + "\n"},
        {{"-o", Out("")}, 1, Builtin(3017) + "\n"},
        {{"-o", Work("file/sub"), source}, 4, Builtin(130) + ": '" + Work("file/sub") + "'\n"},
        // The output folder holds the source: the signed original must survive, even when
        // replacing is allowed.
        {{"-o", (home_ / "work").string(), "--overwrite", source}, 4, FormatText(Builtin(3000), source) + "\n"},
        {{"-o", Out(""), Work("absent.csv")}, 4, Work("absent.csv") + ": " + Builtin(274) + "\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-a", "remove-sign"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.output;
        EXPECT_EQ(r.output, c.output);
    }
    // No case, above all the one writing into the source's own folder, may alter the signed
    // source.
    EXPECT_EQ(ReadWhole(source), signedBytes);
}

TEST_F(ArchiveActionsTest, MergeJoinsInTheGivenOrderAndReplacesOnlyWhenAllowed) {
    const std::string merged = Out("all.csv");
    fs::create_directories(home_ / "out");
    // Inputs are joined in the order given, not in name order.
    const ProgramResult r = Run({"-a", "merge", "-o", merged, Work("2026-11-04.csv"), Work("2026-11-02.csv")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    // A signed input is merged as its unsigned copy: the expected output is the third sample
    // followed by what remove-sign makes of the first.
    Run({"-a", "remove-sign", "-o", (home_ / "out").string(), Work("2026-11-02.csv")});
    EXPECT_EQ(ReadWhole(merged), ReadWhole(Work("2026-11-04.csv")) + ReadWhole(Out("2026-11-02.csv")));

    // Without --overwrite an existing output is refused with status 4.
    const ProgramResult refused = Run({"-a", "merge", "-o", merged, Work("2026-11-03.csv")});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.output, FormatText(Builtin(3020), merged) + "\n");

    // The output is one of the inputs: it is read whole before it is replaced.
    const std::string before = ReadWhole(merged);
    const ProgramResult self = Run({"-a", "merge", "--overwrite", "-o", merged, merged, Work("2026-11-04.csv")});
    EXPECT_EQ(self.status, 0);
    EXPECT_EQ(ReadWhole(merged), before + ReadWhole(Work("2026-11-04.csv")));
}

TEST_F(ArchiveActionsTest, MergeFailures) {
    const std::string missing = Work("absent.csv");
    const ProgramResult noOutput = Run({"-a", "merge", Work("2026-11-04.csv")});
    EXPECT_EQ(noOutput.status, 1);
    EXPECT_EQ(noOutput.output, FormatText(Builtin(3014), "-o") + "\n");
    // An input that cannot be read is named; the others are merged.
    const ProgramResult partly = Run({"-a", "merge", "-o", Work("m.csv"), missing, Work("2026-11-04.csv")});
    EXPECT_EQ(partly.status, 4);
    EXPECT_EQ(partly.output, missing + ": " + Builtin(274) + "\n");
    // The output holds only the readable input's content.
    EXPECT_EQ(ReadWhole(Work("m.csv")), ReadWhole(Work("2026-11-04.csv")));
    // An output in a folder that does not exist cannot be created.
    const std::string nowhere = Work("no/such/m.csv");
    const ProgramResult uncreated = Run({"-a", "merge", "-o", nowhere, Work("2026-11-04.csv")});
    EXPECT_EQ(uncreated.status, 4);
    EXPECT_EQ(uncreated.output, FormatText(Builtin(388), nowhere) + "\n");
    // A folder given as the output is named as one, with or without --overwrite, and stays.
    const std::string folder = Work("");
    for (const bool overwrite : {false, true}) {
        std::vector<std::string> args = {"-a", "merge", "-o", folder, Work("2026-11-04.csv")};
        if (overwrite) args.push_back("--overwrite");
        const ProgramResult intoFolder = Run(args);
        EXPECT_EQ(intoFolder.status, 4) << overwrite;
        EXPECT_EQ(intoFolder.output, FormatText(Builtin(3152), folder) + "\n") << overwrite;
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST_F(ArchiveActionsTest, ExtremesAsATextTableInTheCellsOfTheResultWindow) {
    const std::vector<std::string> files = ValueFiles();
    // -c 1-3 takes channels 1 to 3, both ends included, from both files.
    const ProgramResult r = Run({"-a", "extremes", "-c", "1-3", files[0], files[1]});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> lines = Lines(r.output);
    const std::string undefined = Builtin(259);
    // Channels print as "Канал" and their number only on their first row; values have six decimals
    // and their time in brackets, and a missing extreme shows the undefined text in both value
    // columns.
    const std::vector<std::vector<std::string>> expected = {
        {Builtin(161), Builtin(2090), Builtin(257), Builtin(258)},
        {"Канал 1", "1", "20.000000 (03.11.2026 00:10:00)", "1.000000 (03.11.2026 00:00:00)"},
        {"", "2", "9.000000 (02.11.2026 00:10:00)", "5.000000 (02.11.2026 00:00:00)"},
        {"", "3", "9.000000 (02.11.2026 00:20:00)", "9.000000 (02.11.2026 00:20:00)"},
        {"Канал 2", "1", "2.000000 (02.11.2026 00:10:00)", "-3.250000 (02.11.2026 00:20:00)"},
        {"", "2", "1.500000 (02.11.2026 00:00:00)", "1.500000 (02.11.2026 00:00:00)"},
        {"", "3", undefined, undefined},
        {"Канал 3", "1", "7.000000 (02.11.2026 00:20:00)", "7.000000 (02.11.2026 00:20:00)"},
        {"", "2", undefined, undefined},
        {"", "3", undefined, undefined},
    };
    ASSERT_EQ(lines.size(), expected.size()) << r.output;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Cells(lines[i]), expected[i]) << lines[i];
    // The columns line up: the maximum column starts at the same character on every line.
    const auto column = [](const std::string& line, const std::string& cell) {
        const std::string before = line.substr(0, line.find(cell));
        return std::count_if(before.begin(), before.end(), [](char c) { return (c & 0xC0) != 0x80; });
    };
    // The heading, a value row and a row of undefined texts must all start the maximum column at
    // the same character.
    EXPECT_EQ(column(lines[0], Builtin(257)), column(lines[1], "20.000000"));
    EXPECT_EQ(column(lines[0], Builtin(257)), column(lines[6], undefined));
}

TEST_F(ArchiveActionsTest, ExtremesAsCsvForASpreadsheet) {
    const std::vector<std::string> files = ValueFiles();
    // Channels given as 3,1 still come out in channel order, and a folder stands for the archives
    // in it.
    const ProgramResult r = Run({"-a", "extremes", "--csv", "-c", "3,1", (home_ / "work" / "values").string()});
    EXPECT_EQ(r.status, 0);
    // CSV writes values without padding (20, not 20.000000), times as year-month-day, each extreme
    // followed by its own time column, and empty fields where there is no extreme.
    EXPECT_EQ(r.output,
              Builtin(161) + "," + Builtin(2090) + "," + Builtin(257) + "," + Builtin(285) + "," + Builtin(258) +
                  "," + Builtin(285) + "\n"
                  "Канал 1,1,20,2026-11-03 00:10:00,1,2026-11-03 00:00:00\n"
                  "Канал 1,2,9,2026-11-02 00:10:00,5,2026-11-02 00:00:00\n"
                  "Канал 1,3,9,2026-11-02 00:20:00,9,2026-11-02 00:20:00\n"
                  "Канал 3,1,7,2026-11-02 00:20:00,7,2026-11-02 00:20:00\n"
                  "Канал 3,2,,,,\n"
                  "Канал 3,3,,,,\n");
    // Nothing goes to standard error when every file is read.
    EXPECT_EQ(r.errors, "");
}

TEST_F(ArchiveActionsTest, RangeShowsTheMomentsInARangeAsTheResultWindowDoes) {
    const std::vector<std::string> files = ValueFiles();
    // --failure 8,0:10 writes a limit with a decimal comma; the CSV run below with 8:10 must give
    // the same results.
    const ProgramResult r =
        Run({"-a", "range", "-c", "1-3", "--warning", "1:5", "--failure", "8,0:10", files[0], files[1]});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> lines = Lines(r.output);
    const std::string warning = Builtin(262), failure = Builtin(263);
    // Channel 3 has no value in a range and is not shown; neither is 03.11 00:10, where no
    // channel is.
    const std::vector<std::vector<std::string>> expected = {
        {"", "Канал 1", "Канал 2"},
        {Builtin(200), Builtin(238), Builtin(405), Builtin(238), Builtin(405)},
        {"02.11.2026 00:00:00", "5.000000", warning, "1.500000", warning},
        {"02.11.2026 00:10:00", "9.000000", failure, "2.000000", warning},
        {"02.11.2026 00:20:00", "9.000000", failure, "-3.250000"},
        {"03.11.2026 00:00:00", "1.000000", warning, Builtin(259)},
    };
    ASSERT_EQ(lines.size(), expected.size()) << r.output;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Cells(lines[i]), expected[i]) << lines[i];

    const ProgramResult csv =
        Run({"-a", "range", "--csv", "-c", "1-3", "--warning", "1:5", "--failure", "8:10", files[0], files[1]});
    EXPECT_EQ(csv.status, 0);
    // Each CSV heading joins the channel name and the column name with a space; the result field
    // is empty when no range holds the value.
    const std::string value = " " + Builtin(238), result = " " + Builtin(405);
    EXPECT_EQ(csv.output, Builtin(285) + ",Канал 1" + value + ",Канал 1" + result + ",Канал 2" + value +
                              ",Канал 2" + result + "\n"
                              "2026-11-02 00:00:00,5," + warning + ",1.5," + warning + "\n"
                              "2026-11-02 00:10:00,9," + failure + ",2," + warning + "\n"
                              "2026-11-02 00:20:00,9," + failure + ",-3.25,\n"
                              "2026-11-03 00:00:00,1," + warning + ",,\n");
}

TEST_F(ArchiveActionsTest, RangeAndExtremesTellWhenThereIsNothingToShow) {
    const std::vector<std::string> files = ValueFiles();
    // Ranges no value reaches give the nothing-to-show text with status 0.
    const ProgramResult none = Run({"-a", "range", "-c", "1", "--warning", "100:200", "--failure", "300:400", files[0]});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.output, Builtin(399) + "\n");

    // A file with a heading and no data line gives status 4 with its own text.
    WriteWhole(Work("2026-11-05.csv"), "Time;Ch1\r\nHeader only\r\n");
    const ProgramResult headers = Run({"-a", "extremes", "-c", "1", Work("2026-11-05.csv")});
    EXPECT_EQ(headers.status, 4);
    EXPECT_EQ(headers.output, Builtin(389) + "\n");

    // An unreadable file is named; the values of the others are shown. With --csv the message
    // goes to standard error so that standard output stays a clean table.
    const std::string missing = Work("absent.csv");
    const ProgramResult partly = Run({"-a", "extremes", "--csv", "-c", "2", missing, files[0]});
    EXPECT_EQ(partly.status, 4);
    EXPECT_EQ(partly.errors, missing + ": " + Builtin(274) + "\n");
    // The heading plus three rows for channel 2 from the readable file.
    EXPECT_EQ(Lines(partly.output).size(), 4u) << partly.output;
}

TEST_F(ArchiveActionsTest, ChannelAndRangeMistakesAreNamedBeforeAnythingIsRead) {
    const std::vector<std::string> files = ValueFiles();
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const std::string minMax = Builtin(368);
    // 0 and 65 lie outside the accepted channels and reversed or non-numeric lists are refused; a
    // range needs its minimum not above its maximum; the last case shows a bad channel is named
    // before a bad range.
    const Case cases[] = {
        {{"-a", "extremes"}, FormatText(Builtin(3014), "-c")},
        {{"-a", "extremes", "-c", "0"}, FormatText(Builtin(3018), "0")},
        {{"-a", "extremes", "-c", "65"}, FormatText(Builtin(3018), "65")},
        {{"-a", "extremes", "-c", "3-1"}, FormatText(Builtin(3018), "3-1")},
        {{"-a", "extremes", "-c", "a"}, FormatText(Builtin(3018), "a")},
        {{"-a", "range", "-c", "1", "--failure", "1:2"}, FormatText(Builtin(3014), "--warning")},
        {{"-a", "range", "-c", "1", "--warning", "1:2"}, FormatText(Builtin(3014), "--failure")},
        {{"-a", "range", "-c", "1", "--warning", "5:1", "--failure", "1:2"}, "--warning 5:1: " + minMax},
        {{"-a", "range", "-c", "1", "--warning", "1:5", "--failure", "9:8"}, "--failure 9:8: " + minMax},
        {{"-a", "range", "-c", "1", "--warning", "abc", "--failure", "1:2"}, FormatText(Builtin(3019), "abc")},
        {{"-a", "range", "-c", "x", "--warning", "abc", "--failure", "1:2"}, FormatText(Builtin(3018), "x")},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // A readable file is added to each case, so every failure comes from the options alone.
        args.push_back(files[0]);
        const ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 1) << c.output;
        EXPECT_EQ(r.output, c.output + "\n");
    }
    // A negative limit is written after "=", or the parser takes it for an option.
    const ProgramResult negative =
        Run({"-a", "range", "-c", "2", "--warning=-4:-3", "--failure=-10:-5", files[0]});
    EXPECT_EQ(negative.status, 0);
    // Channel 2's -3.25 lies in -4:-3, so its value appears in the output.
    EXPECT_NE(negative.output.find("-3.250000"), std::string::npos) << negative.output;
}

TEST_F(ArchiveActionsTest, UsageNamesTheArchiveActionsAndOtherActionsStillGetIt) {
    // --help with an action still prints the whole usage, with status 0.
    const ProgramResult help = Run({"--help", "-a", "check-sign"});
    EXPECT_EQ(help.status, 0);
    // The usage holds the archive actions' heading followed by a colon.
    EXPECT_NE(help.output.find(Builtin(3003) + ":"), std::string::npos) << help.output;
    for (const char* option : {"--key ", "--key-file ", "--locate", "-o [ --output ]", "--overwrite", "--skip-existing",
                               "-c [ --channels ]", "--warning ", "--failure ", "--csv"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    // A misspelled action gives status 1 and prints the same usage as --help.
    const ProgramResult unknown = Run({"-a", "check-signs", "--key", kSampleKey, Work("2026-11-03.csv")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.output, help.output);
}

}  // namespace
}  // namespace trv
