/*
 * Forwards each mirror call to a history store opened afresh on path_. The store is keyed by the
 * register identity asked for at call time, and replacements and updates are stamped with the
 * clock's UTC and local time.
 */
#include "history/RegisterMirror.h"

#include "history/HistoryStore.h"

namespace zelny {

std::optional<MirrorState> RegisterMirror::load(int index) {
    return openHistoryStore(path_)->mirror(identity_().key(), index);
}

void RegisterMirror::replace(int index, const MirrorRecords& records, MirrorSource source) {
    const ReadingTime now = clock_();
    openHistoryStore(path_)->replaceMirror(identity_().key(), index, {now.utc, now.local, source, records});
}

void RegisterMirror::update(int index, const MirrorRecords& sent, const std::vector<int>& deleted) {
    const ReadingTime now = clock_();
    openHistoryStore(path_)->updateMirror(identity_().key(), index, now.utc, now.local, sent, deleted);
}

} // namespace zelny
