/*
 * Builds the Japanese console output the end-to-end tests expect, from the run's parameters alone.
 * The two functions share no state; each assembles its literal text and passes it through console,
 * while the resolved program path goes through cp932 by itself.
 */
#include "tests/expected_texts.h"

#include "tests/program_run.h"

std::string completion_report(ShownBy tool, RunMode mode, long long output_size,
                              const std::string& program) {
  const bool cutter = tool == ShownBy::cutter;
  // The cutter's batch size line alone starts with a single line feed.
  const std::string size_line = (cutter && mode == RunMode::batch ? "\n" : "\n\n") +
                                std::string("出力ファイル・サイズは ") + std::to_string(output_size) +
                                (cutter ? " バイトになりました。\n" : " になりました。\n");
  const std::string done = mode == RunMode::batch ? " バッチ型処理完了です。\n" : " 対話型処理完了です。\n";
  return console(size_line) + cp932(reported_path(program)) + console(done);
}

std::string announcement(long long input_size, int record_size) {
  // The record size must not be 0. An input of 10 bytes with records of 4 gives 2 records and 2
  // leftover bytes.
  const long long records = input_size / record_size, leftover = input_size % record_size;
  std::string text = "入力ファイル・サイズ=" + std::to_string(input_size) +
                     " バイトを　レコード・サイズ=" + std::to_string(record_size) + " バイトで　\n";
  if (leftover > 0) {
    text += "カットしたらレコード件数は " + std::to_string(records) +
            "件 と 最後１件のはぎれレコード(" + std::to_string(leftover) + "バイト) になります。\n";
  } else {
    text += "カットしたらレコード件数は " + std::to_string(records) + "件になります。\n";
  }
  return console(text);
}
