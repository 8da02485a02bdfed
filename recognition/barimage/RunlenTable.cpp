// Both run-length tables are made from one implementation.
#include "recognition/barimage/RunlenBuild.ipp"
#include "recognition/barimage/RunlenDraw.ipp"
#include "recognition/barimage/RunlenRegion.ipp"

template class RunlenTable<CRunlen32, Runlen32Records>;
template class RunlenTable<CRunlen, Runlen16Records>;

void CImpRunlen::ConnectRun(RUNLENGTH32* runs, LONG* count, LONG gap) {
    if (!runs || !count) return;
    barimage::runlen::JoinLine(runs, count, [gap](const RUNLENGTH32& c, const RUNLENGTH32& r) {
        return r.xs - c.xe - 1 <= gap;
    });
}

RUNLABEL32* CImpRunlen::GetPointLabel(const CRunlen32& table, POINT point) {
    for (LONG i = 0; i < table.nlabel; ++i) {
        RUNLABEL32& l = table.label[i];
        if (point.x < l.rect.left || point.x > l.rect.right || point.y < l.rect.top || point.y > l.rect.bottom)
            continue;
        for (const RUNLINK32* k = l.list; k; k = k->next)
            if (k->run->y == point.y && k->run->xs <= point.x && point.x <= k->run->xe) return &l;
    }
    return nullptr;
}
