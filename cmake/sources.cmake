# The ground floor's rules (plain functions on Qt Core alone), named once for the two builds that
# make a library of them: the program's and the fuzzers' (tests/fuzz). Paths are from the
# repository's root.
set(companion_rules_sources
    core/app_title.h
    core/colours.h
    core/int16.cpp core/int16.h
    core/number_text.cpp core/number_text.h
    core/program_error.h
    core/random.cpp core/random.h
    core/typed_text.cpp core/typed_text.h
    core/wav_image.cpp core/wav_image.h
    core/window_place.cpp core/window_place.h
    calculator/ball_rack.cpp calculator/ball_rack.h
    calculator/beam_steering.cpp calculator/beam_steering.h
    calculator/score_sheet.h
    calculator/scoring.cpp calculator/scoring.h
    timer/countdown.cpp timer/countdown.h
)
