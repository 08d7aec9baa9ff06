// What send, read and delete-codes do on one register of a run: each
// register works on tables of its own, made for its model.
#pragma once

#include "common/Format.h"
#include "data/TDM.h"
#include "data/Table.h"
#include "registers/RegisterRun.h"

#include <ctime>
#include <string>
#include <vector>

namespace zelny {

// Sends one table (0 groups, 1 codes, 2 deposits) of a document file:
// "wysłano 3 kody".
RegisterWork sendTableWork(std::string documentPath, int tableIndex, NumberFormat numbers);
// Reads one table, with counters on request, into the file the pattern
// names for the register: "odczytano 3 kody do pliku \"...\"". A read with
// counters goes to the sales history too when archive is set.
RegisterWork readTableWork(int tableIndex, bool withCounters, bool archive, std::string outputPattern,
                           NumberFormat numbers);
// One deletion record per number in an empty code table, all of them
// selected.
std::vector<Bookmark> appendDeletionRecords(Table& codes, const std::vector<int>& numbers);
// Deletes the codes with the given numbers: "skasowano 3 kody".
RegisterWork deleteCodesWork(std::vector<int> numbers);

// One table of the editors' data module written to a document in the
// temporary folder, for sendTableWork on several registers (each checks it
// against its own model); removed with the object. Written on the calling
// thread, so that the editors' tables are read by no other.
class EditorTableDocument {
public:
    EditorTableDocument(TDM& dm, int tableIndex, const NumberFormat& numbers);
    ~EditorTableDocument();
    EditorTableDocument(const EditorTableDocument&) = delete;
    EditorTableDocument& operator=(const EditorTableDocument&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The file name of a pattern: "{kasa}" becomes the register's name (a "/"
// in it becomes "_"), "{data}" the date as YYYY-MM-DD.
std::string outputFileName(const std::string& pattern, const std::string& registerName, const std::tm& date);
// Today's date in local time.
std::tm today();

// "3 kody", "1 grupę", "5 kaucji": a count of records of a table as the
// object of a sentence.
std::string recordsOfTable(int tableIndex, int count);

} // namespace zelny
