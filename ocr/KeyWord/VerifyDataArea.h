// Data-area verification: each character-based data string of the given
// nodes of a recognised tree is checked against the data pattern that the
// definition gives for it; where the page shows more of the value than the
// string's box covers, the box becomes the box of the pattern's best fit in
// the grown area. The first generation matches through the lattice
// matcher, the second through the similarity chains.
#pragma once

#include <cstdint>

struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;
struct LogicalNode;
struct LogicalTree;
struct LsNodeDefSet;
struct MetaLogicalStructure;

inline constexpr uint32_t kVerifyBadArgument = 0x10000, kVerifyNoMemory = 0x10001;

// page: the page input of the document (read only to make the text-pattern
// record when the document has none; the record and its parameters then
// stay in the document). The boxes of verified strings are overwritten;
// nothing else of the tree or the definition changes. Returns 0, 0x10000
// for a missing document or definition or an inconsistent one, 0x10001, or
// the first failure of a step (strings verified before keep their boxes).
// Two verifications of one document must not run at once.
uint32_t verify_data_area_lattice(const DocumentInput* page, const DocumentOptions* options,
                                  DocumentStructure* document, const LsNodeDefSet* definition,
                                  const LogicalTree* tree, LogicalNode* const* nodes, uint32_t n);
uint32_t verify_data_area_run(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                              const MetaLogicalStructure* meta, const LogicalTree* tree, LogicalNode* const* nodes,
                              uint32_t n);
