// Reading a printer's GetResponse: our packet analysis and answer test against net-snmp's snmp_parse,
// on the same bytes in the same run.
#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "monitor/netcmd/SNMPPacket.h"
#include "monitor/netcmd/tests/NetSnmpMessage.h"

#include "bench/ratio/RatioReporter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace netsnmptest;

// The size must be at least 6, because the mark is written at index 5; the callers here pass 32
// and 64.
Bytes AnswerValue(int size) {
    Bytes value(static_cast<std::size_t>(size), 0x20);
    value[5] = kCommandAnswerMark;
    return value;
}

// The printer's answer to a command: one binding, the command object and a 32-byte value.
const Bytes& TypicalAnswer() {
    // The static is filled by the lambda on the first call, so the message is encoded once and the
    // returned reference stays valid for the rest of the run.
    static const Bytes bytes = [] {
        Message message;
        message.bindings = {
            OctetsBinding(CommandObjectOid({3, 7, 0, 0, 0x70, 0x77, 0x01, 0x00}), AnswerValue(32))};
        return Build(message);
    }();
    return bytes;
}

// A larger answer: three foreign bindings before the command object.
const Bytes& BusyAnswer() {
    static const Bytes bytes = [] {
        Message message;
        // The command object has to stay last: BM_SNMPPacketAnalyse reads the value of the final
        // binding. The foreign ones vary the decoding work, with a 40-byte string, an integer of
        // one content byte (3) and one of three (70000 is 0x011170).
        message.bindings = {
            OctetsBinding({1, 3, 6, 1, 2, 1, 1, 1, 0}, Bytes(40, 'a')),
            IntegerBinding({1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 1, 1}, 3),
            IntegerBinding({1, 3, 6, 1, 2, 1, 43, 11, 1, 1, 9, 1, 1}, 70000),
            OctetsBinding(CommandObjectOid({3, 7, 0, 0, 0x70, 0x77, 0x01, 0x00}), AnswerValue(64))};
        return Build(message);
    }();
    return bytes;
}

const Bytes& Answer(const benchmark::State& state) {
    // Argument 0 picks the typical answer and any other value the busy one; the benchmarks
    // register 0 and 1.
    return state.range(0) == 0 ? TypicalAnswer() : BusyAnswer();
}

void BM_SNMPPacketAnalyse(benchmark::State& state) {
    const Bytes& bytes = Answer(state);
    // The packet is created anew in each iteration, so its set-up counts towards the time, just as
    // the peer's building of its PDU does.
    for (auto _ : state) {
        auto packet = SNMPPacket::Create(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(packet->Analyse());
        // The last index is 0 for the typical answer and 3 for the busy one, which is the command
        // object's binding in both.
        benchmark::DoNotOptimize(packet->BindingValue(packet->BindingCount() - 1));
    }
    // Total bytes are the iterations run times the size of one message, from which the library
    // reports a throughput that can be compared across the two answer sizes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
// Each Arg adds its value to the reported name, giving "/0" and "/1", the keys by which the ratio
// table in main finds the figures.
BENCHMARK(BM_SNMPPacketAnalyse)->Arg(0)->Arg(1);

void BM_IsTargetCommandResponce(benchmark::State& state) {
    const Bytes& bytes = Answer(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            IsTargetCommandResponce(bytes.data(), static_cast<int>(bytes.size()), kNetworkChannelId));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IsTargetCommandResponce)->Arg(0)->Arg(1);

// The peer: net-snmp's parser builds its PDU with every binding decoded, then frees it.
void BM_NetSnmpParse(benchmark::State& state) {
    const Bytes& bytes = Answer(state);
    // Made once outside the loop, so constructing the parser is not charged to net-snmp's time.
    Parser parser;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.Parse(bytes.data(), static_cast<int>(bytes.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NetSnmpParse)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv) {
    // Each row pairs equal suffixes, so both sides read the same bytes. The goal of 0.33 asks for
    // about a third of snmp_parse's time at most: 300 ns against 1000 ns gives 0.30 and meets it,
    // 400 ns gives 0.40 and does not.
    return orbbench::RunWithRatios(
        argc, argv,
        {{"analysis / snmp_parse, typical answer", "BM_SNMPPacketAnalyse/0", "BM_NetSnmpParse/0", "", 0.33},
         {"analysis / snmp_parse, busy answer", "BM_SNMPPacketAnalyse/1", "BM_NetSnmpParse/1", "", 0.33},
         {"answer test / snmp_parse, typical answer", "BM_IsTargetCommandResponce/0", "BM_NetSnmpParse/0", "",
          0.33},
         {"answer test / snmp_parse, busy answer", "BM_IsTargetCommandResponce/1", "BM_NetSnmpParse/1", "",
          0.33}});
}
