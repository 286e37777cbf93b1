/*
 * Checks the score parser by feeding it short scores as text and comparing the notes, times,
 * velocities, length or error text that come back. Whole scores go through a local helper that
 * gives them the origin "test.score", the prefix the error tests look for. Note names are also
 * tested directly through parseNoteName. Scores are written in beats but notes are compared in
 * seconds, and without a tempo line the expected times use one second a beat.
 */
#include <gtest/gtest.h>

#include "Score.h"

using synth::Score;

namespace {

Score parse(const std::string& text) {
    return Score::parse(text, "test.score");
}

}  // namespace

TEST(Score, NoteNames) {
    // Octave 4 begins at 60, and an accidental shifts the pitch without changing the octave
    // number: E#4 is 64 + 1 = 65 and Cb4 is 60 - 1 = 59. C-1 and G9 are the ends of the 0 to 127
    // range.
    const std::pair<const char*, int> cases[] = {{"C4", 60}, {"A4", 69},  {"F#5", 78}, {"Bb3", 58},
                                                 {"C-1", 0}, {"G9", 127}, {"E#4", 65}, {"Cb4", 59}};
    for (auto [name, midi] : cases) EXPECT_EQ(synth::parseNoteName(name), midi) << name;
    for (const char* bad : {"H4", "C", "c4", "C10", "C4x", "#4"})
        EXPECT_THROW(synth::parseNoteName(bad), std::invalid_argument) << bad;
}

TEST(Score, DurationsAndVelocitiesCarryOverAndBeatsBecomeSeconds) {
    // In beats: C4 at 2 and D4 at 2.5, both half a beat long, E4 at 3 for one beat, the rest from
    // 4 to 5, then the chord at 5.
    Score s = parse(
        "tempo 120\n"
        "instrument a tone\n"
        "play a at 2: C4/0.5 D4 E4/1@0.5 r/1 [C4 E4 G4]\n");
    // The rest adds no note, so three single notes and three chord notes make six. ASSERT stops
    // the test here, before a short list could be indexed.
    ASSERT_EQ(s.notes.size(), 6u);
    const double beat = 0.5;
    EXPECT_DOUBLE_EQ(s.notes[0].start, 2 * beat);
    EXPECT_DOUBLE_EQ(s.notes[1].start, 2.5 * beat);
    EXPECT_DOUBLE_EQ(s.notes[1].duration, 0.5 * beat);
    EXPECT_DOUBLE_EQ(s.notes[2].duration, 1 * beat);
    EXPECT_DOUBLE_EQ(s.notes[2].velocity, 0.5);
    // The rest moves time on; the chord's three notes start together and keep the velocity.
    for (int i = 3; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(s.notes[static_cast<size_t>(i)].start, 5 * beat);
        EXPECT_DOUBLE_EQ(s.notes[static_cast<size_t>(i)].velocity, 0.5);
    }
}

TEST(Score, PhrasesRepeatsContinuationsAndComments) {
    Score s = parse(
        "# a comment line\n"
        "instrument a tone   # trailing comment\n"
        "phrase P: C4/1 F#4\n"
        "play a at 0 repeat=2: $P*2 |\n"
        "  G4/2\n");
    // (P twice + G4) twice: 5 notes a round.
    ASSERT_EQ(s.notes.size(), 10u);
    EXPECT_EQ(s.notes[1].pitch, 66);
    // P lasts two beats, so the first G4 (index 4) starts at 4 and, being two beats long, lets the
    // second round begin at 6.
    EXPECT_DOUBLE_EQ(s.notes[4].start, 4.0);
    EXPECT_DOUBLE_EQ(s.notes[5].start, 6.0);
}

TEST(Score, BeatPatternsAndChordStyles) {
    // The bar sign takes no step: eight steps of half a beat make four beats a round, with hits at
    // 0, 1 and 2, then again at 4, 5 and 6.
    Score s = parse(
        "instrument d kick\n"
        "instrument k tone\n"
        "beat d at 0 step=0.5 repeat=2: X.o.|x...\n"
        "chords k at 8 style=block octave=3: C Am7\n");
    std::vector<double> drumTimes, drumVel;
    std::vector<double> chord;
    for (const auto& n : s.notes) {
        if (n.instrument == 0)
            drumTimes.push_back(n.start), drumVel.push_back(n.velocity);
        else
            chord.push_back(n.pitch);
    }
    EXPECT_EQ(drumTimes, (std::vector<double>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(drumVel, (std::vector<double>{1.0, 0.55, 0.85, 1.0, 0.55, 0.85}));
    // C major triad and A minor seventh from octave 3.
    EXPECT_EQ(chord, (std::vector<double>{48, 52, 55, 57, 60, 64, 67}));
}

TEST(Score, LengthAndLoop) {
    Score s = parse("kind music\ntempo 120\nlength 8 bars\nloop\ninstrument a tone\nplay a at 0: C4\n");
    // 8 bars of 4 beats at half a second each give 16 seconds.
    EXPECT_DOUBLE_EQ(s.length, 16.0);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.kind, "music");
}

TEST(Score, ErrorsNameTheFileAndLine) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"instrument a tone\nfoo bar\n", "test.score:2: unknown statement"},
        {"play x at 0: C4\n", "test.score:1: unknown instrument"},
        {"instrument a tone\nplay a at 0: H4\n", "test.score:2: bad note"},
        {"instrument a tone\nplay a at 0: [C4 E4\n", "test.score:2: unbalanced ["},
        {"instrument a tone\nphrase P: $P\nplay a at 0: $P\n", "test.score:3: phrases nest too deeply"},
        {"instrument a tone\nplay a at 0: $Q\n", "unknown phrase"},
        {"instrument a tone\nplay a at 0: C4/0\n", "bad duration"},
        {"instrument a tone\nplay a at -1: C4\n", "starts before the beginning"},
        {"instrument a tone\ninstrument a kick\n", "defined twice"},
        {"instrument a kick\nbeat a at 0: x?x\n", "bad beat step"},
        {"instrument a tone\nchords a at 0: Cmaj9\n", "unknown chord quality"},
        {"loop\n", "a loop needs a length"},
        {"kind loud\n", "kind must be"},
        {"tempo 0\n", "tempo out of range"},
        {"  C4\n", "continuation without a statement"},
        {"instrument a tone\nplay a at 0 repeat=100000000: C4\n", "repeat out of range"},
        {"instrument a tone\nplay a at 0 repeat=1e300: C4\n", "repeat out of range"},
        {"instrument a tone\nphrase A: C4\nplay a at 0: $A*2.5\n", "repeat out of range"},
        {"instrument a tone\nphrase A: r/1 r\nphrase B: $A*9999\nphrase C: $B*9999\nplay a at 0: $C*9999\n",
         "too many notes and rests"},
    };
    for (const auto& c : cases) {
        // Only runtime_error is caught, so an invalid_argument such as parseNoteName throws would
        // escape the loop and fail the test.
        try {
            parse(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}
