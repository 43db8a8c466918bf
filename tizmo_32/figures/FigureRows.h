// Levels of a figure one picture row at a time, equal to figure_level() pixel for pixel
// but cheaper: it shares work between the two halves of a row and between a row and
// its mirror image about the centre, and tabulates what depends on one coordinate only.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace tizmo {

class FigureRows {
public:
    FigureRows(int width, int height, int cx, int cy, int rotation, int figure);

    int width() const { return m_width; }
    // Writes width() levels of row y. Thread-safe; rows may come in any order.
    void row(int y, int* out);

private:
    void compute(int y, int* out, int* mirror);
    void symmetric_row(int dy, int* out, int* mirror);
    void angular_row(int dy, int* out, int* mirror);
    template <int F>
    void angular_row_for(int dy, int* out, int* mirror);
    void plain_row(int y, int* out);
    template <int F>
    int symmetric_fast(long long adx, long long ady) const;
    // The right of column lo (unless F's loop did it already) and its mirror on the left.
    template <int F>
    void symmetric_halves(long long ady, int lo, int* out);
    bool mirrored(int y, int* mirror_y) const;

    int m_width, m_height, m_cx, m_cy, m_rotation, m_figure;
    bool m_fast = false;
    double m_r0 = 0;
    std::vector<double> m_sin_x;   // figures 12 and 13
    std::vector<int> m_cell_x, m_low_x; // figures 11 and 12: pyramids() by x
    std::vector<int> m_q_levels;   // figure 2, by quotient
    std::vector<double> m_inverse; // angular figures: 1 / |dx|
    std::vector<double> m_cots;    // figures 14, 20..23: |dx| / |dy| where the level steps
    std::vector<double> m_wave_m;  // figures 3, 5, 7..9: sines by M and by key
    std::vector<double> m_wave_k;

    std::mutex m_lock;
    std::unordered_map<int, std::unique_ptr<int[]>> m_ready; // mirror rows computed early
    std::set<int> m_busy;                               // rows whose mirror is being computed
};

} // namespace tizmo
