// The product names of the scanner models the panel knows. Every model
// decision tests the current product name by prefix, so a model's name
// also stands for the longer names that begin with it (a model name plus
// letters names that model's variant). Names with the lower-case series
// prefix are separate products.
#pragma once

namespace model {

inline constexpr char Jostra[] = "SIMSCAN EN300";
inline constexpr char KelvarF[] = "SIMSCAN EN200F";
inline constexpr char Kelvar[] = "SIMSCAN EN200";
inline constexpr char Tamor[] = "SIMSCAN DX89";
inline constexpr char Fendor[] = "SIMSCAN TM200";
inline constexpr char Gastel[] = "SIMSCAN TM300";
inline constexpr char Harvo[] = "SIMSCAN TM400";
inline constexpr char Xantu[] = "SIMSCAN XT100";
inline constexpr char XantuA[] = "SIMSCAN XT100A";
inline constexpr char XantuLower[] = "simscan XT100";
inline constexpr char Rasko[] = "SIMSCAN RK100";
inline constexpr char Vemor[] = "SIMSCAN VM100";
inline constexpr char VemorLower[] = "simscan VM100";
inline constexpr char VemorA[] = "SIMSCAN VM100A";
inline constexpr char Bexon[] = "SIMSCAN BX100";
inline constexpr char Trivo[] = "SIMSCAN TV100";
inline constexpr char IlvanLower[] = "simscan IL100";
inline constexpr char Ilvan[] = "SIMSCAN IL100";
inline constexpr char IlvanA[] = "SIMSCAN IL100A";
inline constexpr char Sotek[] = "SIMSCAN SK100";
inline constexpr char JorvaLower[] = "simscan JV100";
inline constexpr char Jorva[] = "SIMSCAN JV100";
inline constexpr char JorvaA[] = "SIMSCAN JV100A";
inline constexpr char Galet[] = "SIMSCAN GT100";
inline constexpr char PirnoA[] = "SIMSCAN PN100A";
inline constexpr char Zimra[] = "ZIMRA-SM";  // the mini driver's family
inline constexpr char DulvaZ[] = "SIMSCAN DX100Z";
inline constexpr char CorvinZ[] = "SIMSCAN DX110Z";
inline constexpr char DranelZ[] = "SIMSCAN DX200Z";
inline constexpr char ElvikZ[] = "SIMSCAN DX210Z";
inline constexpr char Dulva[] = "SIMSCAN DX100";
inline constexpr char Corvin[] = "SIMSCAN DX110";
inline constexpr char Dranel[] = "SIMSCAN DX200";
inline constexpr char Elvik[] = "SIMSCAN DX210";
inline constexpr char DulvaDj[] = "SIMSCAN DX100 dj";
inline constexpr char CorvinDj[] = "SIMSCAN DX110 dj";
inline constexpr char DranelDj[] = "SIMSCAN DX200 dj";
inline constexpr char ElvikDj[] = "SIMSCAN DX210 dj";
inline constexpr char DranelT[] = "SIMSCAN DX200T";
inline constexpr char ElvikT[] = "SIMSCAN DX210T";
inline constexpr char Lusad[] = "SIMSCAN DV100";
inline constexpr char Mirun[] = "SIMSCAN DV200";
inline constexpr char LusadDj[] = "SIMSCAN DV100 dj";
inline constexpr char MirunDj[] = "SIMSCAN DV200 dj";
inline constexpr char Hesko[] = "SIMSCAN HK100";
inline constexpr char Kemlo[] = "SIMSCAN KM100";
inline constexpr char PersonalA[] = "SIMSCAN PS10";
inline constexpr char PersonalB[] = "SIMSCAN PS20";
inline constexpr char PersonalC[] = "SIMSCAN PS30";
inline constexpr char PersonalD[] = "SIMSCAN PS500";
inline constexpr char PersonalE[] = "SIMSCAN PS50";
inline constexpr char PersonalF[] = "SIMSCAN PS60";
// Older models that only the ink-life clear names: each name without its
// model's last letter (Hesko and Pelda begin with the last one).
inline constexpr char UlmarStem[] = "SIMSCAN UM10";
inline constexpr char OstivStem[] = "SIMSCAN OS10";
inline constexpr char YorbelStem[] = "SIMSCAN YB10";
inline constexpr char NobraStem[] = "SIMSCAN HK10";
inline constexpr char OlderInkModel1[] = "SIMSCAN OL100";
inline constexpr char OlderInkModel2[] = "SIMSCAN OL200";
// The oldest models, with a 96-byte EEPROM: a pair of an older series and
// two older prefixes of the main series.
inline constexpr char LegacySeries1[] = "SIMSCAN AV10";
inline constexpr char LegacySeries2[] = "SIMSCAN AV20";
inline constexpr char LegacyMain1[] = "SIMSCAN SC10";
inline constexpr char LegacyMain2[] = "SIMSCAN SC20";
// The old model whose function keys the launcher can make its start button
// (a model of the scanner access library's function-key group).
inline constexpr char Brakvel[] = "KR-H30";

}  // namespace model
