#pragma once
// The mirror of the register at the end of the line, kept in the sales
// history's database under the same register identity as its readings.
#include "exchange/TableMirror.h"
#include "history/Reading.h"

#include <functional>
#include <string>

namespace zelny {

class RegisterMirror : public TableMirror {
public:
    // identity: the register the line leads to now; clock: the moment of an update.
    RegisterMirror(std::string path, std::function<RegisterIdentity()> identity,
                   std::function<ReadingTime()> clock = readingTimeNow)
        : path_(std::move(path)), identity_(std::move(identity)), clock_(std::move(clock)) {}

    std::optional<MirrorState> load(int index) override;
    void replace(int index, const MirrorRecords& records, MirrorSource source) override;
    void update(int index, const MirrorRecords& sent, const std::vector<int>& deleted) override;

private:
    std::string path_;
    std::function<RegisterIdentity()> identity_;
    std::function<ReadingTime()> clock_;
};

} // namespace zelny
