/*
 * Holds a constant table that ties each model name to two numbers and hands it out as a read-only
 * view. Neither number identifies a model: QN-2200 and QN-2201 share id 8 and family 1, while
 * QE-1100 and QE-2801 share id 1 but belong to families 0 and 2.
 */
#include "plugin/framework/model_table.h"

namespace setup {

namespace {

// Model id 1: encoders and cameras with an analog video source (live source
// page, video-loss event); 2: analytics models. Family 0 first-generation SD,
// 1 H.264 VGA/4CIF, 2 megapixel.
constexpr ModelTableEntry kModels[] = {
    {L"QE-1100", 1, 0},  {L"QE-1100A", 1, 0}, {L"QE-1101", 1, 1},  {L"QE-1101A", 1, 1}, {L"QN-2100", 3, 0},
    {L"QN-2100B", 3, 0}, {L"QN-2101", 4, 0},  {L"QN-2102", 4, 0},  {L"QN-2110", 5, 0},  {L"QN-2111", 5, 0},
    {L"QN-2120", 6, 0},  {L"QD-2130", 7, 0},  {L"QD-2131", 7, 0},  {L"QN-2200", 8, 1},  {L"QN-2201", 8, 1},
    {L"QN-2210", 9, 1},  {L"QN-2211", 9, 1},  {L"QN-2220", 10, 1}, {L"QN-2221", 10, 1}, {L"QD-2230", 11, 1},
    {L"QD-2231", 11, 1}, {L"QD-2240", 12, 1}, {L"QZ-2250", 13, 1}, {L"QZ-2251", 13, 1}, {L"QN-2300", 14, 2},
    {L"QN-2301", 14, 2}, {L"QN-2310", 15, 2}, {L"QN-2311", 15, 2}, {L"QN-2320", 16, 2}, {L"QD-2330", 17, 2},
    {L"QD-2331", 17, 2}, {L"QN-2340", 18, 2}, {L"QN-2350", 19, 2}, {L"QD-2360", 20, 2}, {L"QZ-2370", 21, 2},
    {L"QZ-2371", 21, 2}, {L"QN-2400A", 2, 2}, {L"QN-2401A", 2, 2}, {L"QD-2430A", 2, 2}, {L"QN-2500", 22, 2},
    {L"QN-2501", 22, 2}, {L"QN-2510", 23, 2}, {L"QD-2530", 24, 2}, {L"QD-2531", 24, 2}, {L"QN-2600", 25, 2},
    {L"QN-2610", 26, 2}, {L"QD-2630", 27, 2}, {L"QZ-2650", 28, 1}, {L"QZ-2651", 28, 1}, {L"QN-2700", 29, 1},
    {L"QN-2710", 30, 1}, {L"QD-2730", 31, 1}, {L"QE-2800", 1, 1},  {L"QE-2801", 1, 2},  {L"QN-2900", 32, 2},
    {L"QN-2910", 33, 2}, {L"QD-2930", 34, 2}, {L"QZ-2950", 35, 2}, {L"QN-2990", 36, 2},
};
// Stops the build when a row is added or lost without this count being changed with it.
static_assert(sizeof(kModels) / sizeof(kModels[0]) == 59);

}  // namespace

// The span points at static storage, so callers can keep it without copying the rows.
std::span<const ModelTableEntry> ModelTable() {
    return kModels;
}

}  // namespace setup
