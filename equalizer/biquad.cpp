#include "equalizer/biquad.h"

#include <cmath>
#include <cstdint>

// The curve must be the one the device builds, so this follows the firmware's
// fixed-point design step by step: signed 64-bit products, divisions that
// truncate toward zero, arithmetic right shifts and 32-bit results that keep
// the low 32 bits. The firmware's C relies on two's-complement wrap-around;
// in C++ signed overflow and left shifts of negative values are undefined, so
// every product, left shift and negation that can wrap goes through unsigned
// arithmetic and is cast back: the low bits are the same, the behaviour defined.

namespace {

using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr i64 One24 = i64(1) << 24;
constexpr i64 One28 = i64(1) << 28;
constexpr i64 Two52 = i64(1) << 52;
constexpr double Pi = 3.14159265358979323846;

i64 mul(i64 a, i64 b)
{
    return i64(u64(a) * u64(b));
}

i64 shl(i64 a, int bits)
{
    return i64(u64(a) << bits);
}

i64 neg(i64 a)
{
    return i64(u64(0) - u64(a));
}

// Signed division truncating toward zero. The designs check their divisors
// first; the -1 case only avoids the one quotient that overflows.
i64 div(i64 a, i64 b)
{
    return b == -1 ? neg(a) : a / b;
}

i32 low32(i64 v)
{
    return i32(u32(u64(v)));
}

// Truncation toward zero into 32 bits. sin and cos can reach exactly 1.0,
// whose 2^31 does not fit; saturating keeps that conversion defined.
i32 truncToI32(double v)
{
    if (!(v > -2147483648.0)) // also catches NaN
        return std::isnan(v) ? 0 : INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return i32(v);
}

struct Angle {
    i32 s = 0; // sin theta, 31 fraction bits
    i32 c = 0; // cos theta, 31 fraction bits
};

// halfAngle selects theta = pi f / fs (low/high-pass) instead of 2 pi f / fs.
Angle angleOf(const BiquadParams &p, bool halfAngle)
{
    const i64 fs10 = i64(p.sampleRate) * 10;
    const i64 phase64 = div(shl(i64(p.freq10), halfAngle ? 31 : 32), fs10);
    const i32 phase = low32(phase64);
    const double theta = double(phase) * Pi * std::ldexp(1.0, -31);

    Angle a;
    a.s = truncToI32(std::sin(theta) * std::ldexp(1.0, 31));
    if (i64(p.freq10) > (fs10 >> 6)) {
        a.c = truncToI32(std::cos(theta) * std::ldexp(1.0, 31));
    } else {
        // The firmware takes the cosine from the sine at low frequencies,
        // where its cosine table is coarse; keep that exactly. s*s >> 31 is
        // below 2^31 - 1 for any 32-bit s, so the root's argument is positive.
        const i64 ss = mul(a.s, a.s) >> 31;
        const double x = double((i64(1) << 31) - 1 - ss) * std::ldexp(1.0, -31);
        a.c = truncToI32(std::sqrt(x) * std::ldexp(1.0, 31));
    }
    return a;
}

// 10^(gain10 * step) in 24-bit fixed point by repeated multiplication, as the
// firmware does it (not by pow), so the rounding matches.
i64 gainFactor(i32 gain10, i64 up, i64 down)
{
    const i64 k = gain10 > 0 ? up : down;
    const i64 count = gain10 < 0 ? -i64(gain10) : i64(gain10);
    i64 g = One24;
    for (i64 i = 0; i < count && g != 0; ++i)
        g = low32(mul(g, k) >> 24);
    return g;
}

void setIdentity(BiquadCoeffs *c, i64 one)
{
    *c = BiquadCoeffs();
    c->c0 = i32(one);
}

void designPeaking(const BiquadParams &p, BiquadCoeffs *out)
{
    if (p.gain10 == 0 || p.q1000 < 200) {
        setIdentity(out, One28);
        return;
    }
    const Angle a = angleOf(p, false);
    const i64 alpha28 = div(mul(a.s, 500), p.q1000) >> 3;
    const i64 a24 = gainFactor(p.gain10, 0x01017A58, 0x00FE87D4);
    if (a24 == 0) { // a gain so low the factor underflowed: no usable filter
        setIdentity(out, One28);
        return;
    }
    const i64 r = div(shl(alpha28, 24), a24);
    const i64 a0 = low32((r >> 4) + One24);
    if (a0 == 0) {
        setIdentity(out, One28);
        return;
    }
    const i64 pp = mul(alpha28, a24);

    const i32 c1 = low32(div(mul(-i64(a.c), i64(1) << 25), a0) >> 3);
    out->c0 = low32(div(i64(u64(pp) + u64(Two52)), a0));
    out->c1 = c1;
    out->c2 = low32(div(i64(u64(Two52) - u64(pp)), a0));
    out->c3 = low32(neg(c1));
    out->c4 = low32(neg(div(i64(u64(Two52) - u64(shl(r, 24))), a0)));
}

void designPass(const BiquadParams &p, BiquadCoeffs *out)
{
    if (p.gain10 == 0 || p.q1000 < 200 || p.q1000 > 5000) {
        setIdentity(out, One28);
        return;
    }
    const Angle a = angleOf(p, true);
    if (a.c == 0) { // tan would be infinite: only at the Nyquist frequency
        setIdentity(out, One28);
        return;
    }
    const i64 k24 = div(shl(a.s, 24), a.c);
    const u32 q16 = u32(u32(p.q1000) * 65536u) / 1000u;
    const i64 k2 = mul(k24, k24) >> 16;
    const i64 kq = mul(k2, i64(q16));
    const i64 k48 = shl(k24, 24);
    const i64 q48 = shl(i64(q16), 32);
    const i64 d = low32(i64(u64(k48) + u64(kq) + u64(q48)) >> 24);
    if (d == 0) {
        setIdentity(out, One28);
        return;
    }
    const i64 a1 = div(mul(i64(u64(kq) - u64(q48)), 32), d);
    const i64 a2 = div(mul(i64(u64(kq) - u64(k48) + u64(q48)), 16), d);

    i64 b;
    if (p.type == EqLowPass) {
        b = div(mul(kq, 16), d);
        out->c1 = low32(mul(b, 2));
    } else {
        b = div(shl(i64(q16), 36), d);
        out->c1 = low32(mul(b, -2));
    }
    out->c0 = low32(b);
    out->c2 = low32(b);
    out->c3 = low32(neg(a1));
    out->c4 = low32(neg(a2));
}

// 32-bit sums and differences wrap like the firmware's.
i32 add32(i64 a, i64 b)
{
    return low32(i64(u64(a) + u64(b)));
}

i32 sub32(i64 a, i64 b)
{
    return low32(i64(u64(a) - u64(b)));
}

void designShelf(const BiquadParams &p, BiquadCoeffs *out)
{
    if (p.gain10 == 0 || p.q1000 < 200) {
        setIdentity(out, One24);
        return;
    }
    const Angle an = angleOf(p, false);
    const i64 r = gainFactor(p.gain10, 0x0100BCE6, 0x00FF43A5);

    const i64 a = low32(mul(r, r) >> 24);
    const i64 alpha31 = div(mul(an.s, 500), p.q1000);
    const i64 b = low32(mul(alpha31 >> 7, r) >> 23);
    const i64 c = i64(an.c) >> 7;
    const i64 ac = low32(mul(an.c, a) >> 31);
    const i64 u = One24;

    const i64 p1 = add32(sub32(add32(a, u), ac), c);
    const i64 p2 = sub32(add32(add32(a, u), ac), c);
    const i64 m1 = sub32(sub32(sub32(a, u), ac), c);
    const i64 m2 = add32(add32(sub32(a, u), ac), c);
    const i64 twoA = add32(a, a);

    const bool low = p.type == EqLowShelf;
    const i64 a0 = low ? add32(p2, b) : add32(p1, b);
    if (a0 == 0) {
        setIdentity(out, One24);
        return;
    }
    if (low) {
        out->c0 = low32(div(mul(add32(p1, b), a), a0));
        out->c1 = low32(div(mul(twoA, m1), a0));
        out->c2 = low32(div(mul(a, sub32(p1, b)), a0));
        out->c3 = low32(neg(div(mul(m2, -(i64(1) << 25)), a0)));
        out->c4 = low32(neg(div(shl(sub32(p2, b), 24), a0)));
    } else {
        out->c0 = low32(div(mul(add32(p2, b), a), a0));
        out->c1 = low32(div(mul(low32(neg(twoA)), m2), a0));
        out->c2 = low32(div(mul(a, sub32(p2, b)), a0));
        out->c3 = low32(neg(div(shl(m1, 25), a0)));
        out->c4 = low32(neg(div(shl(sub32(p1, b), 24), a0)));
    }
}

} // namespace

void designBiquad(const BiquadParams &params, BiquadCoeffs *coeffs)
{
    // Without a positive rate there is no angle; nothing sensible to design.
    if (params.sampleRate <= 0)
        return;
    switch (params.type) {
    case EqBell:
        designPeaking(params, coeffs);
        break;
    case EqLowPass:
    case EqHighPass:
        designPass(params, coeffs);
        break;
    case EqLowShelf:
    case EqHighShelf:
        designShelf(params, coeffs);
        break;
    default:
        break;
    }
}
