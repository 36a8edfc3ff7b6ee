#pragma once

namespace dolm::wavegen
{
/** One period of the Liljencrants-Fant glottal flow derivative, shaped by the effort parameter
    Rd (about 0.3 pressed/loud .. 2.7 breathy/soft). Time is in periods (0..1) from the glottal
    opening; the excitation peak -Ee = -1 lies at the instant of closure te. */
class GlottalPulse
{
public:
    explicit GlottalPulse (double rd);

    /** Flow derivative at t (in periods, any real value; wraps). */
    double operator() (double t) const noexcept;

    double openingPeak() const noexcept { return tp; }  // maximum of the flow
    double closure() const noexcept { return te; }      // main excitation
    double returnTime() const noexcept { return ta; }   // effective return-phase duration

private:
    double tp = 0.0, te = 0.0, ta = 0.0;
    double wg = 0.0, alpha = 0.0, e0 = 0.0, epsilon = 0.0;
};
} // namespace dolm::wavegen
