// zelny4-cli as a user runs it: exit status, stdout and stderr.
#include "support/DocFixture.h"
#include "support/FakeDeviceTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Runs the built zelny4-cli binary through the shell against files in a per-test scratch folder,
// then checks its exit status, stdout and stderr. The Cli fixture's run builds one command line:
// it changes into the folder, points XDG_CONFIG_HOME at the folder's config subfolder, quotes
// every argument, sends both streams to files and reads them back into a Result.
// storeConfiguration writes a settings file where that config folder makes the binary look, so a
// test can let stored settings choose the model. The tests expect status 0 on success, 1 for a
// refused operation and 2 for a usage error.
struct Result {
    // The exit code of the command, or -1 when the shell did not exit normally, so a crash never
    // reads as success or as 1.
    int status;
    std::string out, err;
};

class Cli : public testing::Test {
protected:
    // The folder is named after the running test, so tests do not share files; TearDown removes it
    // with everything the binary wrote.
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path config = dir / "config";

    void TearDown() override { fs::remove_all(dir); }

    // Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped
    // quote, reopen), so the shell passes any path or argument as one word with no expansion; for
    // example it's becomes 'it'\''s'.
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    // env is spliced in after the env command unquoted, so it can hold more assignments or a
    // wrapper: "LC_ALL=C timeout 20" makes env run timeout, which runs the binary. ZELNY_BIN must
    // name the folder that holds the binary.
    Result run(const std::vector<std::string>& args, const std::string& env = "LC_ALL=C") {
        std::string cmd = "cd " + quote(dir.string()) + " && env XDG_CONFIG_HOME=" + quote(config.string()) +
                          " " + env + " " + quote(std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli");
        for (const auto& a : args)
            cmd += " " + quote(a);
        // The command changes into the scratch folder first, so these relative files land there;
        // each run overwrites the previous run's output.
        cmd += " >out.txt 2>err.txt";
        // std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS below
        // take the code out of it.
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(dir / "out.txt"),
                readBytes(dir / "err.txt")};
    }

    // The template documents are expected in the same folder as the binary.
    std::string templ(const char* name) { return (fs::path(std::getenv("ZELNY_BIN")) / name).string(); }

    // Writes the settings file at the location the binary derives from XDG_CONFIG_HOME. Each value
    // must end in a newline, as in "Kasa=3\nEprom235=0\n", because the text is inserted as is into
    // the [1.0] group just before portname.
    void storeConfiguration(const std::string& values) {
        fs::create_directories(config / "KWOR S.C.");
        writeBytes(config / "KWOR S.C." / "Zelny 4.conf",
                   "[General]\nKasa=1\n\n[1.0]\n" + values + "portname=COM1\n");
    }
};

} // namespace

TEST_F(Cli, CheckReportsEachSectionOfAGoodDocument) {
    // With an explicit model, check prints one line per section with its record count and writes
    // nothing to stderr.
    const Result r = run({"check", templ("Z275K.ZTX"), "--model", "275"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Grupy: 30 rekordów\n");
    EXPECT_EQ(r.err, "");
    // With neither --model nor stored settings the binary falls back to its default model, and
    // this template passes under it.
    EXPECT_EQ(run({"check", templ("Z235AK.ZTX")}).out, "Grupy: 20 rekordów\n"); // the fresh-machine model
}

TEST_F(Cli, TheStoredConfigurationChoosesTheModelUnlessAnOptionDoes) {
    // No --model is given, so the stored values alone select the model: the first check passes and
    // the second fails on the VAT field of the ninth group record.
    storeConfiguration("Kasa=3\nEprom235=0\nKaucje=true\n");
    EXPECT_EQ(run({"check", templ("Z277K.ZTX")}).status, 0);
    // The version A deposit groups ("+" read as "Z") are refused on the ER-A277P.
    const Result r = run({"check", templ("Z235AK.ZTX")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\"Z\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do G.\n"
                     "Miejsce błędu: sekcja Grupy, 9. rekord.\n");
    // An option on the command line wins over the stored settings: the same document passes with
    // --model 235A.
    EXPECT_EQ(run({"check", templ("Z235AK.ZTX"), "--model", "235A"}).status, 0);
    // The settings file is rewritten between runs, and the next run reads the new values.
    storeConfiguration("Kasa=0\nEprom235=1\nKaucje=0\n");
    EXPECT_EQ(run({"check", templ("Z235B.ZTX")}).status, 0);
}

// Each failure exits 1 with its message on stderr: repeated code numbers, a malformed row, a
// missing file and an empty file.
TEST_F(Cli, CheckFailuresPrintTheMessage) {
    writeBytes(
        dir / "powt.ZTX",
        document({"[Kody] Numer=1,4;Nazwa=6,16;Grupa=23,2;Cena=26,9;RodzajCeny=36,2;",
                  "   7,Ala             , 1,     1,00,Pr,", "   7,Ola             , 1,     1,00,Pr,"}));
    Result r = run({"check", "powt.ZTX", "--model", "275"});
    EXPECT_EQ(r.status, 1);
    // The error names the second record, the first one that repeats an earlier number.
    EXPECT_EQ(r.err, "Numery nie mogą się powtarzać.\nMiejsce błędu: sekcja Kody, 2. rekord.\n");
    // A failed check prints no record counts.
    EXPECT_EQ(r.out, "");

    writeBytes(dir / "zle.ZTX",
               document({"[Kody] Numer=1,4;Nazwa=6,16;Grupa=23,2;Cena=26,9;RodzajCeny=36,2;",
                         "   7,Zupa          , 1,    1;00,Pr,", "   8,Ola             , 1,"}));
    r = run({"check", "zle.ZTX", "--model", "275"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Niepoprawne dane w pliku wejściowym: \n   7,Zupa          , 1,    1;00,Pr,\n"
                     "Wczytywanie zostało przerwane\n");

    r = run({"check", "brak.ZTX"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Nie można otworzyć pliku \"brak.ZTX\": nie ma takiego pliku ani folderu.\n");

    writeBytes(dir / "pusty.ZTX", "");
    r = run({"check", "pusty.ZTX"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Plik \"pusty.ZTX\" nie zawiera danych do wczytania (sekcji Grupy, Kody ani Kaucje).\n");
}

// The same document is refused under model 277 and accepted under model 275, so the rule on
// clashing names depends on the chosen model.
TEST_F(Cli, CheckListsClashingNamesOnModelsWithUniqueNames) {
    writeBytes(
        dir / "nazwy.ZTX",
        document({"[Grupy] Numer=1,2;Nazwa=4,16;VAT=21,1;Cena=23,9;RodzajSprz=33,2;Limit=36,1;",
                  " 3,Ala             ,A,     0,00,No,8,",
                  "[Kody] Numer=1,4;Nazwa=6,16;Grupa=23,2;Cena=26,9;RodzajCeny=36,2;",
                  "  17,A L A           , 3,     1,00,Pr,", "  18,Ąla             , 3,     1,00,Pr,"}));
    const Result r = run({"check", "nazwy.ZTX", "--model", "277", "--no-deposits"});
    EXPECT_EQ(r.status, 1);
    // Each clashing entry is listed with its section, number, name as written and the form it is
    // compared in: code 17 "A L A" and group 3 "Ala" both compare as "ALA".
    EXPECT_EQ(r.err, "Nazwy kodów i grup nie mogą się powtarzać !\n"
                     "  Kody, numer 17: \"A L A\" (widziana jako \"ALA\")\n"
                     "  Grupy, numer 3: \"Ala\" (widziana jako \"ALA\")\n");
    const Result other = run({"check", "nazwy.ZTX", "--model", "275"});
    EXPECT_EQ(other.status, 0) << other.err;
    // The record noun follows the count: 1 rekord, 2 rekordy, and 20 or 30 rekordów in the first
    // test.
    EXPECT_EQ(other.out, "Grupy: 1 rekord\nKody: 2 rekordy\n");
}

TEST_F(Cli, UsageErrorsExitWithTwo) {
    // Every entry is a malformed command line: no command, an unknown command, missing or extra
    // file arguments, a bad model, an option without a value, a bad separator, an unknown section,
    // and option or argument combinations the command does not take.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"sprawdz", "x"},
        {"check"},
        {"check", "a", "b"},
        {"check", "a", "--model", "999"},
        {"check", "a", "--model"},
        {"check", "a", "--decimal", ";"},
        {"check", "a", "--sections", "kody"},
        {"convert", "a", "b", "--sections", "kody,towary"},
        {"convert", "a"},
        {"ports", "COM1"},
        {"ports", "--port", "COM1"},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("Użycie:"), std::string::npos) << r.err;
    }
    // Help is not an error: it exits 0 and the usage goes to stdout, not stderr.
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("zelny4-cli convert"), std::string::npos);
}

TEST_F(Cli, ConvertCopiesTheChosenSectionsWithTheChosenSeparator) {
    DocFixture f({KindA275, 0, true}, ',');
    f.group(1, "Grupa", "A", "1,5");
    f.code(5, "Kod", 1, "2,25");
    f.deposit(3, "0,5");
    writeBytes(dir / "we.ZTX", f.doc.saveContent(7));

    // Both "--model=275" and "--model 275" are accepted. The expected output is a second fixture
    // with the same records and '.' as separator, compared byte for byte with what convert wrote.
    Result r = run({"convert", "we.ZTX", "wy.ZTX", "--model=275", "--decimal", "."});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Grupy: 1 rekord\nKody: 1 rekord\nKaucje: 1 rekord\n");
    DocFixture dot({KindA275, 0, true}, '.');
    dot.group(1, "Grupa", "A", "1,5");
    dot.code(5, "Kod", 1, "2,25");
    dot.deposit(3, "0,5");
    EXPECT_EQ(readBytes(dir / "wy.ZTX"), dot.doc.saveContent(7));

    // --sections picks the sections to copy, and their order on the command line does not matter.
    r = run({"convert", "we.ZTX", "wy.ZTX", "--sections", "kaucje,kody", "--model", "275"}, "LC_ALL=C");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir / "wy.ZTX"), dot.doc.saveContent(SectionCodes | SectionDeposits));

    // Deposits without a deposit table: dropped with a warning, or refused
    // when asked for by name.
    r = run({"convert", "we.ZTX", "wy2.ZTX", "--model", "235A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Uwaga: sekcja Kaucje została pominięta, bo wybrany model kasy nie ma tabeli kaucji.\n");
    EXPECT_EQ(r.out, "Grupy: 1 rekord\nKody: 1 rekord\n");
    r = run({"convert", "we.ZTX", "wy3.ZTX", "--model", "235A", "--sections", "kaucje"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir / "wy3.ZTX"));
}

// Whether the input is broken or lacks the asked section, convert exits 1 and an existing output
// file keeps its bytes.
TEST_F(Cli, AFailedConvertLeavesTheOutputUntouched) {
    writeBytes(dir / "zly.ZTX",
               document({"[Kody] Numer=1,4;Nazwa=6,16;Grupa=23,2;Cena=26,9;RodzajCeny=36,2;",
                         "   1,a               , 1,     1,00,Pr,", "9999,b               , 1,"}));
    writeBytes(dir / "wy.ZTX", "moje dane");
    const Result r = run({"convert", "zly.ZTX", "wy.ZTX", "--model", "275"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Niepoprawne dane w pliku wejściowym:"), std::string::npos);
    EXPECT_EQ(readBytes(dir / "wy.ZTX"), "moje dane");
    EXPECT_EQ(run({"convert", "zly.ZTX", "wy.ZTX", "--sections", "grupy"}).status, 1);
    EXPECT_EQ(readBytes(dir / "wy.ZTX"), "moje dane");
}

// The device tree is faked under the scratch folder, and ZELNY_DEV_ROOT and ZELNY_SYS_ROOT point
// the binary at it. The ports created with 0 (ttyS1 here, ttyS0 in the second tree) are not
// listed. Legacy ports come out in numeric order, ttyS2 before ttyS10. A USB adapter's description
// follows an em dash without its trailing newline, and the adapter with a null description is
// printed bare.
TEST_F(Cli, PortsListsTheSerialDevicesOneALineOrSaysThereAreNone) {
    const test::FakeDeviceTree machine(dir / "machine");
    machine.legacyPort("ttyS0", 4);
    machine.legacyPort("ttyS1", 0);
    machine.legacyPort("ttyS10", 4);
    machine.legacyPort("ttyS2", 4);
    machine.usbAdapter("ttyUSB0", "1-1", "USB-Serial Controller\n");
    machine.usbAdapter("ttyACM0", "1-2", nullptr);
    // quote is static, so the lambda can use it without capturing the fixture.
    const auto roots = [](const test::FakeDeviceTree& t) {
        return "LC_ALL=C ZELNY_DEV_ROOT=" + quote(t.dev.string()) +
               " ZELNY_SYS_ROOT=" + quote(t.sys.string());
    };
    Result r = run({"ports"}, roots(machine));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string dev = machine.dev.string();
    EXPECT_EQ(r.out, dev + "/ttyS0\n" + dev + "/ttyS2\n" + dev + "/ttyS10\n" + dev +
                         "/ttyUSB0 — USB-Serial Controller\n" + dev + "/ttyACM0\n");
    EXPECT_EQ(r.err, "");

    const test::FakeDeviceTree empty(dir / "empty");
    empty.legacyPort("ttyS0", 0);
    // With no usable port the command exits 1, prints nothing on stdout and puts the message on
    // stderr.
    r = run({"ports"}, roots(empty));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Nie znaleziono żadnego portu szeregowego.\n");
}

// Nothing but a regular file is written over, by any command that writes;
// a refused target costs no transmission.
TEST_F(Cli, WritersRefuseATargetThatIsNoRegularFile) {
    // The two register commands name a port that does not exist, yet they fail with the same
    // output-file message, so the target is checked before any port is opened.
    DocFixture f;
    f.code(5, "Kod", 1, "1");
    writeBytes(dir / "dok.ZTX", f.doc.saveContent(SectionCodes));
    ASSERT_EQ(mkfifo((dir / "kolejka").c_str(), 0600), 0);
    const std::string refused = "Nie można zapisać pliku \"kolejka\": to nie jest zwykły plik.\n";
    const std::vector<std::vector<std::string>> commands = {
        {"convert", "dok.ZTX", "kolejka", "--model", "275"},
        {"report", "kody", "dok.ZTX", "-o", "kolejka", "--model", "275"},
        {"report", "kody", "--from-register", "-o", "kolejka", "--model", "275", "--port", "/dev/zelny4-brak"},
        {"read", "kody", "-o", "kolejka", "--model", "275", "--port", "/dev/zelny4-brak"},
    };
    for (const auto& args : commands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << testing::PrintToString(args);
        EXPECT_EQ(r.err, refused) << testing::PrintToString(args);
        // The FIFO is still a FIFO after each command, so no writer replaced it with a regular
        // file.
        EXPECT_TRUE(fs::is_fifo(dir / "kolejka"));
    }
}

// Only regular files of sane size are read; a pipe is refused at once.
TEST_F(Cli, InputsThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((dir / "kolejka").c_str(), 0600), 0);
    // Opening a FIFO with no writer blocks, and /dev/zero never ends; timeout 20 keeps the run
    // bounded, so a command that did not refuse at once would fail the status check instead of
    // hanging the suite.
    for (const std::string input : {"kolejka", "/dev/zero"}) {
        for (const char* command : {"check", "convert", "report"}) {
            std::vector<std::string> args = {command, input};
            if (args[0] == "convert") args.push_back("wy.ZTX");
            // report takes the section name before the input, so its argument list is built from
            // scratch.
            if (args[0] == "report") args = {"report", "kody", input, "-o", "r.txt"};
            const Result r = run(args, "LC_ALL=C timeout 20");
            EXPECT_EQ(r.status, 1) << testing::PrintToString(args);
            EXPECT_EQ(r.err, "Nie można otworzyć pliku \"" + input + "\": to nie jest zwykły plik.\n");
        }
    }
    // No output file is created for a refused input.
    EXPECT_FALSE(fs::exists(dir / "wy.ZTX"));
    EXPECT_FALSE(fs::exists(dir / "r.txt"));
}

TEST_F(Cli, AReportNeedsADocumentWithTheSectionsItIsMadeFrom) {
    // The file holds text but no section, so report refuses it just as check does, and writes no
    // report file.
    writeBytes(dir / "smieci.ZTX", "to nie jest dokument\r\nani trochę\r\n");
    Result r = run({"report", "kody", "smieci.ZTX", "-o", "r.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Plik \"smieci.ZTX\" nie zawiera danych do wczytania (sekcji Grupy, Kody ani Kaucje).\n");
    EXPECT_EQ(run({"check", "smieci.ZTX"}).err, r.err); // the same rule as check
    EXPECT_FALSE(fs::exists(dir / "r.txt"));

    // ER-A235P version A keeps deposits as the codes of groups 9 and 10:
    // a deposits report loads the codes without being asked for them.
    DocFixture f({KindA235, 0, true});
    // Codes 52 and 53 sit in groups 9 and 10; code 1 in group 1 is an ordinary code that must stay
    // out of the report.
    f.code(1, "Chleb", 1, "2");
    f.code(52, "Butelka", 9, "0,5");
    f.code(53, "Zwrot", 10, "0,25");
    writeBytes(dir / "kaucje.ZTX", f.doc.saveContent(SectionCodes));
    // "grupy,kaucje" passes even though the document has no Grupy section, because one of the
    // asked sections can be made from it.
    for (const char* sections : {"kaucje", "grupy,kaucje"}) {
        r = run({"report", sections, "kaucje.ZTX", "-o", "r.txt", "--model", "235A"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The report is stored in CP1250 with CRLF line ends, so it is decoded before the
        // searches; each record line is framed by "\r\n".
        const std::string text = fromCp1250(readBytes(dir / "r.txt"));
        EXPECT_NE(text.find("\r\n52 Butelka               0.50          0.00     0.000          0.00     0.000\r\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\r\n53 Zwrot "), std::string::npos) << text;
        EXPECT_EQ(text.find("Chleb"), std::string::npos) << text; // codes were not asked for
    }
    // A document without any asked section is no basis either.
    r = run({"report", "grupy", "kaucje.ZTX", "-o", "r2.txt", "--model", "235A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Plik \"kaucje.ZTX\" nie zawiera wybranych sekcji.\n");
    EXPECT_FALSE(fs::exists(dir / "r2.txt"));
    // Nor is a model that leaves nothing of what was asked.
    r = run({"report", "kaucje", "kaucje.ZTX", "-o", "r2.txt", "--model", "235A", "--no-deposits"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Uwaga: wybrany model kasy nie obsługuje kaucji; raport nie zawiera sekcji Kaucje.\n"
                     "Raport nie zawierałby żadnej sekcji.\n");
    EXPECT_FALSE(fs::exists(dir / "r2.txt"));
}

TEST_F(Cli, ImportListsEveryBadRowAndWritesNothingUnlessSkipping) {
    // Semicolon-separated with CRLF. Row numbers count the header as row 1, so the bad price "abc"
    // is row 3 and group 31, outside 1 to 30, is row 4. Row 5's "1 234,56 zł" is accepted, and the
    // export below shows it stored as 1234,56.
    writeBytes(dir / "cennik.csv", "Numer;Nazwa;Grupa;Cena\r\n1;Chleb żytni;1;3,49\r\n2;Bułka;1;abc\r\n"
                                   "3;Masło;31;5\r\n4;Ser;2;\"1 234,56 zł\"\r\n");
    Result r = run({"import", "kody", "cennik.csv", "-o", "sklep.ztx", "--model", "275"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Wiersz 3, kolumna \"Cena\", wartość \"abc\": \"abc\" nie jest poprawną wartością "
                     "zmniennoprzecinkową dla pola \"Cena\"\n"
                     "Wiersz 4, kolumna \"Grupa\", wartość \"31\": 31 nie jest poprawną wartością pola \"Grupa\".  "
                     "Dopuszczalna wartość jest z zakresu 1 do 30\n"
                     "Wiersze z błędami: 2. Nic nie zostało zaimportowane (zob. --skip-invalid).\n");
    EXPECT_EQ(r.out, "");
    // Without --skip-invalid a single bad row stops the whole import, so no document is created.
    EXPECT_FALSE(fs::exists(dir / "sklep.ztx"));

    r = run({"import", "kody", "cennik.csv", "-o", "sklep.ztx", "--model", "275", "--skip-invalid"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The two good rows are imported, both counted as new because the document did not exist
    // before.
    EXPECT_EQ(r.out, "Kody: zaimportowano 2 (nowe: 2, zmienione: 0)\nKody: 2 rekordy\n");
    EXPECT_THAT(r.err, testing::EndsWith("Pominięte wiersze z błędami: 2.\n"));
    r = run({"export", "kody", "sklep.ztx", "-o", "kody.csv", "--model", "275"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Export writes a UTF-8 byte order mark, semicolons, CRLF and decimal commas, and adds a
    // Rodzaj Ceny column filled with "Program." for rows imported without it.
    EXPECT_EQ(readBytes(dir / "kody.csv"), "\xEF\xBB\xBFNumer;Nazwa;Grupa;Cena;Rodzaj Ceny\r\n"
                                           "1;Chleb żytni;1;3,49;Program.\r\n4;Ser;2;1234,56;Program.\r\n");
}

TEST_F(Cli, ImportIntoAnExistingDocumentKeepsItsOtherSections) {
    // The comma-separated LF file is read as well as the semicolon CRLF file, so the separator and
    // line ends come from the file itself.
    writeBytes(dir / "grupy.csv", "Numer,Nazwa,VAT\n1,Pieczywo,B\n");
    writeBytes(dir / "kody.csv", "Numer;Nazwa;Grupa;Wartość sprz.;Ilość sprz.\r\n5;Bułka;1;-12,50;3,5\r\n");
    ASSERT_EQ(run({"import", "grupy", "grupy.csv", "-o", "a.ztx", "--model", "275"}).status, 0);
    // --into starts from an existing document, so b.ztx holds a.ztx's groups plus the imported
    // code.
    Result r = run({"import", "kody", "kody.csv", "--into", "a.ztx", "-o", "b.ztx", "--model", "275"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run({"check", "b.ztx", "--model", "275"}).out, "Grupy: 1 rekord\nKody: 1 rekord\n");

    // The counters a document keeps come out when asked.
    r = run({"export", "kody", "b.ztx", "-o", "k.xlsx", "--counters", "--model", "275"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Exporting with --counters and importing back in replace mode gives a document byte-identical
    // to b.ztx. The counter -12,50 from the CSV comes back as -12.50 in the document text.
    r = run({"import", "kody", "k.xlsx", "--into", "b.ztx", "-o", "c.ztx", "--mode", "replace", "--model", "275"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Kody: zaimportowano 1 (nowe: 1, zmienione: 0)\nKody: 1 rekord\n");
    EXPECT_EQ(readBytes(dir / "c.ztx"), readBytes(dir / "b.ztx"));
    EXPECT_NE(readBytes(dir / "c.ztx").find("-12.50"), std::string::npos);
}

TEST_F(Cli, SpreadsheetCommandLinesItCannotUseAreUsageErrors) {
    writeBytes(dir / "k.csv", "Numer\r\n1\r\n");
    // Each line is refused before any file is touched: the unknown mode, no -o, the unknown table
    // "towary", the .ods output and export without -o all exit 2.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "kody", "k.csv", "-o", "a.ztx", "--mode", "append"},
          {"import", "kody", "k.csv"},
          {"import", "towary", "k.csv", "-o", "a.ztx"},
          {"export", "kody", "a.ztx", "-o", "k.ods"},
          {"export", "kody", "a.ztx"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << r.err;
        EXPECT_THAT(r.err, testing::HasSubstr("Użycie:"));
    }
    // A deposits import on a model with no deposit table is a refused operation (status 1), not a
    // usage error.
    const Result deposits = run({"import", "kaucje", "k.csv", "-o", "a.ztx", "--model", "275", "--no-deposits"});
    EXPECT_EQ(deposits.status, 1);
    EXPECT_EQ(deposits.err, "Wybrany model kasy nie ma tabeli kaucji (zob. --model i --no-deposits).\n");
}
