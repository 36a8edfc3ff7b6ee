#pragma once

// Real scales and keyboard mappings as the Scala archive writes them, for the tuning tests.

namespace dolm::test::scala
{
/** Quarter-comma meantone (Aaron 1523): pure major thirds, fifths 5.4 cents narrow. */
inline constexpr const char* meantone = R"(! meanquar.scl
!
1/4-comma meantone scale. Pietro Aaron's temperament (1523)
 12
!
 76.04900
 193.15686
 310.26471
 5/4
 503.42157
 579.47057
 696.57843
 25/16
 889.73529
 1006.84314
 1082.89214
 2/1
)";

/** The just (Ptolemaic) major scale, seven degrees. */
inline constexpr const char* justMajor = "! ptolemy_major.scl\r\n"
                                         "!\r\n"
                                         "Ptolemy's intense diatonic, the just major scale\r\n"
                                         " 7\r\n"
                                         "!\r\n"
                                         " 9/8   D\r\n"
                                         " 5/4   E\r\n"
                                         " 4/3   F\r\n"
                                         " 3/2   G\r\n"
                                         " 5/3   A\r\n"
                                         " 15/8  B\r\n"
                                         " 2     C\r\n";

/** Seven degrees on the white keys from middle C, C4 at its equal-tempered frequency. */
inline constexpr const char* whiteKeysFromC = R"(! white keys, C4 at its equal-tempered pitch
! map size
12
! first and last key
0
127
! middle key
60
! reference key and frequency
60
261.6255653
! formal octave degree
7
! mapping
0
x
1
x
2
3
x
4
x
5
x
6
)";

/** 19 equal divisions of the octave. */
inline constexpr const char* edo19 = R"(! 19-EDO.scl
!
19 equal divisions of the octave
 19
!
 63.15789
 126.31579
 189.47368
 252.63158
 315.78947
 378.94737
 442.10526
 505.26316
 568.42105
 631.57895
 694.73684
 757.89474
 821.05263
 884.21053
 947.36842
 1010.52632
 1073.68421
 1136.84211
 2/1
)";

/** Bohlen-Pierce, just: thirteen degrees repeating at the tritave 3/1, not at the octave. */
inline constexpr const char* bohlenPierce = R"(! bp_just.scl
!
Bohlen-Pierce scale, just intonation
 13
!
 27/25
 25/21
 9/7
 7/5
 75/49
 5/3
 9/5
 49/25
 15/7
 7/3
 63/25
 25/9
 3/1
)";

/** The standard mapping, but A4 tuned to 432 Hz. */
inline constexpr const char* a432 = R"(! A4 at 432 Hz
0
0
127
60
69
432.0
0
)";
} // namespace dolm::test::scala
