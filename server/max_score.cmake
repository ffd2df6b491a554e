# Writes the default plausibility cap (leveltool max-score over the shipped levels).
execute_process(COMMAND ${LEVELTOOL} max-score --dir ${DATA} OUTPUT_VARIABLE score RESULT_VARIABLE rc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT score MATCHES "^[0-9]+$")
  message(FATAL_ERROR "leveltool max-score failed: ${rc} ${score}")
endif()
file(WRITE ${OUT}.tmp "#pragma once\n// Generated: every dot and every monster (20 a kill) of the shipped levels.\n#define ZELVORN_DEFAULT_MAX_SCORE ${score}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
