// What zelny4-cli's transmission commands refuse before any port is opened:
// bad command lines (exit 2) and requests that cannot be met (exit 1).
#include "support/SimLine.h"

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

TEST(TransferCommandLines, AreRefusedBeforeTheLineIsTouched) {
    const fs::path dir = scratchFolder("TransferCommandLines");
    DocFixture doc;
    doc.code(5, "Chleb", 1, "1");
    doc.deposit(1, "0.5");
    doc.doc.SaveDocument((dir / "dok.ZTX").string(), SectionCodes | SectionDeposits);
    const std::string file = (dir / "dok.ZTX").string();
    // A port that does not exist: reaching it would fail differently.
    const std::string port = (dir / "brak-portu").string();

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } cases[] = {
        {{"delete-codes", "5-3", "--port", port}, 2, "Niepoprawna lista numerów \"5-3\""},
        {{"delete-codes", "5,x", "--port", port}, 2, "Niepoprawna lista numerów \"5,x\""},
        {{"send", "kody", file, "--only", "", "--port", port}, 2, "Niepoprawna lista numerów \"\""},
        {{"send", "grupy", file, "--only", "5", "--port", port},
         2,
         "Opcja --only dotyczy tylko tabeli kody."},
        {{"send", "kody", file, "--only", "5,99", "--port", port},
         1,
         "W sekcji Kody pliku nie ma kodu numer 99."},
        {{"send", "grupy", file, "--port", port}, 1, "Plik \"" + file + "\" nie zawiera sekcji Grupy."},
        {{"send", "kaucje", file, "--model", "275", "--no-deposits", "--port", port},
         1,
         "Wybrany model kasy nie ma tabeli kaucji"},
        {{"send", "kody", file, "--baud", "12345", "--port", port},
         2,
         "Niedozwolona prędkość transmisji \"12345\""},
        {{"read", "kody", "--port", port}, 2, "Polecenie read wymaga pliku wyjściowego (-o PLIK)."},
        {{"read", "tabela", "-o", "x.ZTX", "--port", port}, 2, "Nieznana tabela \"tabela\""},
        {{"engine"}, 2, "Polecenie engine wymaga ciągu parametrów."},
        {{"delete-codes", "4000", "--model", "275", "--port", port},
         1,
         "4000 nie jest poprawną wartością pola \"Numer\""},
        // Nobody at a terminal to answer the question, and no --yes.
        {{"delete-codes", "5,7", "--port", port},
         1,
         "Kasowanie kodów w kasie wymaga potwierdzenia: bez terminala podaj opcję --yes."},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args.at(0) << " " << c.args.at(1) << "\n" << r.err;
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // The modem connection stored as the port: the tool cannot dial.
    fs::create_directories(dir / "config" / "KWOR S.C.");
    writeBytes(dir / "config" / "KWOR S.C." / "Zelny 4.conf", "[1.0]\nKasa=1\nportname=@@!PKABC!@\n");
    const CliResult r = runCli(dir, {"delete-codes", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("W ustawieniach transmisji wybrano połączenie przez modem", 0), 0u) << r.err;
    fs::remove_all(dir);
}

// Someone at a terminal is asked before codes are deleted in the register;
// "Nie" (the default) deletes nothing. `script` gives the command a terminal.
TEST(DeleteCodes, AsksOnTheTerminalAndDeletesNothingUnlessToldTak) {
    const fs::path dir = scratchFolder("DeleteCodesQuestion");
    const std::string port = (dir / "brak-portu").string();
    const auto atTerminal = [&](const std::string& typed) {
        const std::string command = "env XDG_CONFIG_HOME=" + shellQuote((dir / "config").string()) +
                                    " LC_ALL=C.UTF-8 " +
                                    shellQuote(std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli") +
                                    " delete-codes 5,7 --port " + shellQuote(port);
        const std::string line = "cd " + shellQuote(dir.string()) + " && printf " + shellQuote(typed) +
                                 " | script -qec " + shellQuote(command) + " /dev/null >out.txt 2>&1";
        const int raw = std::system(line.c_str());
        return std::pair{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(dir / "out.txt")};
    };
    for (const std::string no : {"\n", "n\n", "nie\n"}) {
        const auto [status, out] = atTerminal(no);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find("Czy na pewno skasować w kasie 2 zaznaczonych kodów? [t/N]"), std::string::npos)
            << out;
        EXPECT_NE(out.find("Nic nie skasowano."), std::string::npos) << out;
    }
    // "t" goes on to the register: here a port that is not there.
    const auto [status, out] = atTerminal("t\n");
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(out.find("Nic nie skasowano."), std::string::npos) << out;
    EXPECT_NE(out.find("brak-portu"), std::string::npos) << out;
    fs::remove_all(dir);
}
