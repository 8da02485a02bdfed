// Per-model reference data of the source (paper and scan sizes, scanner
// type, default cache mode).
//
// Minimal form: the model tables arrive with the reference data's own work;
// this build only ties the object to its data source.
#pragma once

#include "source/core/TwsourceApi.h"

class CTWAINDS_Vondra;

class TWSOURCE_API CRefdat {
public:
    explicit CRefdat(CTWAINDS_Vondra* source) : m_Source(source) {}
    CTWAINDS_Vondra* getSource() const { return m_Source; }

private:
    CTWAINDS_Vondra* m_Source;
};
