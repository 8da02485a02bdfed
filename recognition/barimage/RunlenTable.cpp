// Both run-length tables are made from one implementation.
#include "recognition/barimage/RunlenBuild.ipp"

template class RunlenTable<CRunlen32, Runlen32Records>;
template class RunlenTable<CRunlen, Runlen16Records>;

void CImpRunlen::ConnectRun(RUNLENGTH32* runs, LONG* count, LONG gap) {
    if (!runs || !count) return;
    barimage::runlen::JoinLine(runs, count, [gap](const RUNLENGTH32& c, const RUNLENGTH32& r) {
        return r.xs - c.xe - 1 <= gap;
    });
}
