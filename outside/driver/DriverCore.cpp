// The driver core stand-in: loading the modules and driving a document through the rendering table.
#include "outside/driver/DriverCore.h"

#include "host/base/module/Module.h"
#include "outside/driver/DriverControl.h"

#include <cstring>

namespace driver {

// Loads a rendering module and a resource module, then replays a display list as calls on the
// first. StartDoc goes through an export; the other calls use the function table in the state
// block of the current host record, and without a block they log "no document" and answer 0. Play
// walks the list, handing pages to PlayPage and single commands to PlayDrawing, and a result of 0
// stops it. ResetDoc appends a host record, and host() then means that newest one. When loading
// fails halfway, the destructor frees what was already loaded.
std::unique_ptr<DriverCore> DriverCore::Load(const JobDescription& job, std::string& error) {
    std::unique_ptr<DriverCore> core(new DriverCore);
    core->job_ = job;
    core->dsplmod_ = host::LoadLibraryA(job.dsplmodPath.c_str());
    if (core->dsplmod_ == nullptr) {
        error = "cannot load " + job.dsplmodPath;
        return nullptr;
    }
    core->resources_ =
        host::LoadLibraryExA(job.resourcePath.c_str(), nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
    if (core->resources_ == nullptr) {
        error = "cannot load " + job.resourcePath;
        return nullptr;
    }
    DsplHost& record = core->records_.emplace_back(job.host);
    // std::string::copy writes no terminator. Clearing the array first and copying at most its
    // size minus one keeps the path null-terminated.
    std::memset(record.configPath, 0, sizeof record.configPath);
    job.configPath.copy(record.configPath, sizeof record.configPath - 1);
    record.resourceModule = core->resources_;
    // A null state is what the other methods read as "no document", so a record must not inherit a
    // block from the job it was copied from.
    record.state = nullptr;
    return core;
}

// Also runs for a core that Load gave up on, so either handle can still be null.
DriverCore::~DriverCore() {
    if (resources_ != nullptr)
        host::FreeLibrary(resources_);
    if (dsplmod_ != nullptr)
        host::FreeLibrary(dsplmod_);
}

// Callers pass the entry's result as an argument, so the entry has returned before this line is
// written; lines logged during the call come first.
host::LONG DriverCore::Logged(const std::string& call, host::LONG result) {
    LogLine("core " + call + " = " + std::to_string(result));
    return result;
}

host::LONG DriverCore::StartDoc() {
    // Written before the call as well, so the log shows where the start began even though its
    // result line comes after whatever the module logs meanwhile.
    LogLine("core DsplStartDoc");
    using StartDocEntry = host::LONG(WINAPI*)(DsplHost*);
    // Looked up by ordinal 1, not by name. A missing export gives a null entry, which is logged
    // and answered as 0.
    auto entry = host::ProcAs<StartDocEntry>(host::GetProcAddress(dsplmod_, host::MAKEINTRESOURCEA(1)));
    return Logged("DsplStartDoc", entry == nullptr ? 0 : entry(&host()));
}

// On success PlayPage takes bands[0] as the height of a band in lines and bands[1] as the number
// of bands.
host::LONG DriverCore::StartPage(host::DWORD bands[2]) {
    if (state() == nullptr)
        return Logged("DsplStartPage (no document)", 0);
    const host::LONG result = state()->table.startPage(&host(), bands);
    LogLine("core DsplStartPage bands " + std::to_string(bands[0]) + " x " + std::to_string(bands[1]) +
            " = " + std::to_string(result));
    return result;
}

host::LONG DriverCore::EndPage() {
    if (state() == nullptr)
        return Logged("DsplEndPage (no document)", 0);
    return Logged("DsplEndPage", state()->table.endPage(&host()));
}

host::LONG DriverCore::MoveOrigin(host::LONG x, host::LONG y) {
    if (state() == nullptr)
        return Logged("DsplMoveOrigin (no document)", 0);
    const host::LONG point[2] = {x, y};
    return Logged("DsplMoveOrigin(" + std::to_string(x) + ", " + std::to_string(y) + ")",
                  state()->table.moveOrigin(&host(), point));
}

host::LONG DriverCore::EndDoc() {
    if (state() == nullptr)
        return Logged("DsplEndDoc (no document)", 0);
    return Logged("DsplEndDoc", state()->table.endDoc(&host()));
}

host::LONG DriverCore::CloseDoc() {
    if (state() == nullptr)
        return Logged("DsplCloseDoc (no document)", 0);
    return Logged("DsplCloseDoc", state()->table.closeDoc(&host()));
}

host::LONG DriverCore::ResetDoc(const std::vector<std::pair<std::string, std::string>>& changes) {
    JobDescription changed = job_;
    // Starts from the current record, not the one in job_, so changes from earlier resets stay in
    // force and add up.
    changed.host = host();
    for (const auto& [key, value] : changes) {
        // A bad key or value ends the reset before a record is added, so the current document
        // stays as it was.
        if (!SetJobKey(changed, key, value))
            return Logged("DsplResetDoc (bad change " + key + ")", 0);
    }
    DsplState* state = host().state;
    if (state == nullptr)
        return Logged("DsplResetDoc (no document)", 0);
    // Take this reference before adding the new record: afterwards host() already means the new
    // one. It stays valid because growing a deque at its end does not move its elements.
    DsplHost& old = host();
    DsplHost& fresh = records_.emplace_back(changed.host);
    // The copy carries the old block's pointer, which has to go. From here state() is null until a
    // block is stored in the new record.
    fresh.state = nullptr;
    return Logged("DsplResetDoc", state->table.resetDoc(&fresh, &old));
}

// On success `at` moves from the page command to the first command that does not belong to the
// page, normally its endpage, which Play handles next. On failure `at` is unchanged.
bool DriverCore::PlayPage(const DisplayList& list, std::size_t& at) {
    // Zeroed so that an entry that leaves them alone gives a page with no bands.
    host::DWORD bands[2] = {0, 0};
    if (StartPage(bands) == 0)
        return false;
    // The page's records: up to the next page boundary; those before its first band line go to every
    // band, each band section to its own band.
    const std::size_t first = at + 1;
    std::size_t last = first;
    while (last < list.size() && IsBandCommand(list[last].kind))
        ++last;
    for (host::DWORD band = 0; band < bands[1]; ++band) {
        if (MoveOrigin(0, static_cast<host::LONG>(band * bands[0])) == 0)
            return false;
        // Set again for each band, so commands before the first band line play everywhere. After
        // "band 2" the flag is true only while band 2 is played, until the next band line.
        bool inBand = true;
        for (std::size_t i = first; i < last; ++i) {
            if (list[i].kind == DisplayCommand::Kind::kBand) {
                inBand = list[i].values[0] == band;
                continue;
            }
            if (inBand && PlayDrawing(list[i]) == 0)
                return false;
        }
    }
    at = last;
    return true;
}

// Needs `record` already built in the layout the entry expects; the bytes are passed on as they
// are, without a size.
host::LONG DriverCore::PlayDrawing(const DisplayCommand& command) {
    using Kind = DisplayCommand::Kind;
    if (state() == nullptr)
        return Logged(command.text + " (no document)", 0);
    const DsplFunctionTable& table = state()->table;
    const void* record = command.record.data();
    const std::string call = command.text;
    switch (command.kind) {
    case Kind::kNop: {
        const auto& v = command.values;
        return Logged("DsplNop", table.nop5(&host(), v[0], v[1], v[2]));
    }
    case Kind::kRecord:
        return Logged("DsplPlayRecord " + call, table.playRecord(&host(), record, command.data.data()));
    case Kind::kBeginPath:
        return Logged("DsplBeginPath " + call, table.beginPath(&host(), record));
    case Kind::kEndPath:
        return Logged("DsplEndPath " + call, table.endPath(&host(), record));
    case Kind::kClip:
        return Logged("DsplSetClip " + call, table.setClip(&host(), record));
    case Kind::kFillRect:
        return Logged("DsplFillRect " + call, table.fillRect(&host(), 0, 0, record, 0));
    case Kind::kFillRect16:
        return Logged("DsplFillRect16 " + call, table.fillRect16(&host(), 0, 0, record, 0));
    case Kind::kOrigin: {
        host::LONG point[2];
        // Copied out because a byte vector's data is not typed as LONG; the record must hold at
        // least two 32-bit values.
        std::memcpy(point, record, sizeof point);
        return Logged("DsplMoveOrigin " + call, table.moveOrigin(&host(), point));
    }
    case Kind::kPen:
        return Logged("DsplSetPen " + call, table.setPen(&host(), record));
    case Kind::kBrush:
        return Logged("DsplSetBrush " + call, table.setBrush(&host(), record));
    case Kind::kTextColor:
        return Logged("DsplSetTextColor " + call, table.setTextColor(&host(), record));
    case Kind::kMix:
        return Logged("DsplSetMix " + call, table.setMix(&host(), record));
    case Kind::kBitBlt:
    case Kind::kBitBlt16: {
        // An absent bitmap must reach the entry as null, which is why the optional is tested
        // before its data is taken.
        const void* source = command.source ? command.source->data() : nullptr;
        const void* mask = command.mask ? command.mask->data() : nullptr;
        const auto entry = command.kind == Kind::kBitBlt ? table.bitBlt : table.bitBlt16;
        return Logged(
            std::string(command.kind == Kind::kBitBlt ? "DsplBitBlt " : "DsplBitBlt16 ") + call,
            entry(&host(), record, source, command.sourceRect.data(), mask, command.maskOrigin.data()));
    }
    case Kind::kGlyph:
        return Logged("DsplGlyph " + call, table.glyph(&host(), record, command.data.data()));
    case Kind::kGlyph16:
        return Logged("DsplGlyph16 " + call, table.glyph16(&host(), record, command.data.data()));
    case Kind::kReleaseGlyph: {
        host::DWORD n;
        std::memcpy(&n, record, sizeof n);
        return Logged("DsplReleaseGlyph " + call, table.releaseGlyph(&host(), n));
    }
    // Reached by commands that only make sense elsewhere, such as a band line outside a page; the
    // 0 makes Play stop.
    default:
        return Logged("not a drawing command", 0);
    }
}

int DriverCore::Play(const DisplayList& list) {
    if (StartDoc() == 0)
        return 0;
    bool ok = true;
    bool open = true;
    std::size_t pageStart = 0;
    int played = 0;
    // There is no step in the loop header: cases that break reach the ++at at the bottom, while
    // those that continue have set `at` themselves.
    for (std::size_t at = 0; ok && at < list.size();) {
        const DisplayCommand& command = list[at];
        switch (command.kind) {
        case DisplayCommand::Kind::kPage:
            pageStart = at;
            ok = PlayPage(list, at);
            continue;
        case DisplayCommand::Kind::kEndPage:
            ok = EndPage() != 0;
            // Jumps back to the page command until the page has ended pageRepeats_ times. With 3,
            // the first two endings jump back and the third resets the count and moves on.
            if (ok && ++played < pageRepeats_) {
                at = pageStart;
                continue;
            }
            played = 0;
            break;
        default:
            ok = PlayDrawing(command) != 0;
            break;
        case DisplayCommand::Kind::kReset:
            ok = ResetDoc(command.changes) != 0;
            break;
        case DisplayCommand::Kind::kEndDoc:
            ok = EndDoc() != 0;
            // Stays true when ending fails, so the cleanup below still tries to end the document.
            open = !ok;
            break;
        case DisplayCommand::Kind::kCloseDoc:
            ok = CloseDoc() != 0;
            open = !ok;
            break;
        }
        ++at;
    }
    // Only a failed play is cleaned up here, and its result stays 0 whatever EndDoc answers. A
    // list that plays through must end the document itself.
    if (!ok && open && state() != nullptr)
        EndDoc();
    return ok ? 1 : 0;
}

} // namespace driver
