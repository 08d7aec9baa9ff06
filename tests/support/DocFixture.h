/*
 * Supplies document-file tests with a fresh scratch folder, whole-file binary reads and writes,
 * and documents built from UTF-8 lines encoded as code page 1250 with CR LF endings. DocFixture
 * ties a model profile, a data module built on that profile and a document file bound to the
 * module. Its helpers append posted rows to the group, code and deposit tables, and rows()
 * flattens a table for comparison. The members must stay in this order, because each is
 * initialized from the one declared before it.
 */
#pragma once
// A data module, a document file object and a scratch folder.
#include "data/TDM.h"
#include "common/Cp1250.h"
#include "docfile/Document.h"

#include <filesystem>
#include <fstream>
#include <string>
#include "docfile/FileIo.h"

namespace zelny::test {

// The process id plus the caller's name keeps the folders of separate runs and tests apart.
inline std::filesystem::path scratchFolder(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("zelny-test-" + std::to_string(currentProcessId()) + "-" + name);
    // Clearing the folder first removes anything left by an earlier run with the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readBytes(const std::filesystem::path& p) {
    // Binary mode keeps CR LF and every code page byte exactly as stored.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete once the call returns.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Lines given in UTF-8, stored in code page 1250 with CR LF.
inline std::string document(std::initializer_list<std::string> lines) {
    std::string out;
    // Every line gets CR LF, the last included: {"a", "b"} becomes "a\r\nb\r\n".
    for (const auto& l : lines)
        out += toCp1250(l) + "\r\n";
    return out;
}

struct DocFixture {
    ModelProfile profile;
    TDM dm{profile};
    DocumentFile doc;

    // The decimal character chooses the number format the document file reads and writes with.
    explicit DocFixture(ModelConfig c = {KindA275, 0, true}, char decimal = ',')
        : profile(c), doc(dm, NumberFormat::withDecimal(decimal)) {}

    // A null name leaves Nazwa unset. The price is given as text, so it goes through the table's
    // own text conversion, and post() commits the row.
    void group(int numer, const char* name, const char* vat, const char* cena, const char* sprz = "0",
               int limit = 8) {
        Table& t = dm.MDGrupy;
        t.append();
        t.setInteger("Numer", numer);
        if (name) t.setString("Nazwa", name);
        t.setString("VAT", vat);
        t.setText("Cena", cena);
        t.setString("RodzajSprz", sprz);
        t.setInteger("Limit", limit);
        t.post();
    }
    void code(int numer, const char* name, int grupa, const char* cena, const char* kind = "0") {
        Table& t = dm.MDKody;
        t.append();
        t.setInteger("Numer", numer);
        if (name) t.setString("Nazwa", name);
        t.setInteger("Grupa", grupa);
        t.setText("Cena", cena);
        t.setString("RodzajCeny", kind);
        t.post();
    }
    void deposit(int numer, const char* cena) {
        Table& t = dm.MDKaucje;
        t.append();
        t.setInteger("Numer", numer);
        t.setText("Cena", cena);
        t.post();
    }
    // "Numer|Nazwa|..." of every row, plain texts.
    static std::vector<std::string> rows(const Table& t) {
        std::vector<std::string> out;
        for (int r = 0; r < t.recordCount(); ++r) {
            std::string s;
            for (std::size_t f = 0; f < t.fieldCount(); ++f)
                s += (f ? "|" : "") + t.textAt(r, f);
            out.push_back(s);
        }
        return out;
    }
};

} // namespace zelny::test
