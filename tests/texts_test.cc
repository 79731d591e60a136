// Every console text is the code page 932 encoding of its Japanese text,
// checked against iconv.
#include <gtest/gtest.h>

#include "cutter/cutter_texts.h"
#include "restorer/restorer_texts.h"
#include "tests/program_run.h"

namespace {

struct TextCase {
  // Labels a failure with the table entry's name; it takes no part in the comparison.
  const char* entry;
  const char* bytes;
  const char* unicode;
};

void expect_encoded(const TextCase& text) {
  // Comparing a std::string with a null pointer is undefined, so a null entry has to stop here.
  // The ASSERT returns from this helper only, and the caller goes on to the remaining texts.
  ASSERT_NE(text.bytes, nullptr) << text.entry;
  // The expected text is converted and the program's bytes are taken as they are. Placeholders
  // such as %d are compared unexpanded, so a changed format fails as well.
  EXPECT_EQ(cp932(text.unicode), text.bytes) << text.entry;
}

TEST(Texts, CutterTextsAreTheirCodePage932Encoding) {
  // The rows draw on two tables, cutter_texts through t and cut_texts by its own name. An entry is
  // checked only if it has a row here, so a new text needs one too.
  const ToolTexts& t = cutter_texts;
  // The escapes mark characters that are easily mistaken for others: U+FF5E looks like the wave
  // dash U+301C, and U+3000 like ordinary spaces.
  const TextCase cases[] = {
      {"input_open_failed", t.input_open_failed, "入力ファイルがオープンできません\n"},
      {"input_too_large", t.input_too_large,
       "入力ファイルがmax100Mバイトぐらいのサイズを超えてるので処理不可\n"},
      {"output_same_as_input", t.output_same_as_input, "出力ファイルが入力ファイルと同じはダメ\n"},
      {"output_open_failed", t.output_open_failed, "出力ファイルがオープンできません\n"},
      {"record_size_too_small", t.record_size_too_small, "レコード・サイズ %d＜１ 指定はダメ\n"},
      {"record_size_too_large", t.record_size_too_large,
       "レコード・サイズ %d＞９９９９ 指定はダメ\n"},
      {"batch_size_line", t.batch_size_line, "\n出力ファイル・サイズは %d バイトになりました。\n"},
      {"batch_done_line", t.batch_done_line, "%s バッチ型処理完了です。\n"},
      {"interactive_start", t.interactive_start, "対話型実行スタート\n"},
      {"input_name_prompt", t.input_name_prompt,
       "入力ファイル名(max100Mバイトぐらいのサイズのファイルまで処理可能) = "},
      {"output_name_prompt", t.output_name_prompt, "出力ファイル名(max100Mぐらいまで出力可) = "},
      {"record_size_prompt", t.record_size_prompt,
       "カットしたいレコード・サイズ  (1\uFF5E9999まで指定可) = "},
      {"confirm_prompt", t.confirm_prompt, "カット処理しますか\uFF1F\u3000yes ＯＲ no = "},
      {"confirm_accepted", t.confirm_accepted, "カット処理中\n"},
      {"confirm_declined", t.confirm_declined, "処理しない\n"},
      {"interactive_size_line", t.interactive_size_line,
       "\n\n出力ファイル・サイズは %d バイトになりました。\n"},
      {"interactive_done_line", t.interactive_done_line, "%s 対話型処理完了です。\n"},
      {"announce_input_size", cut_texts.announce_input_size, "入力ファイル・サイズ=%d バイトを\u3000"},
      {"announce_record_size", cut_texts.announce_record_size, "レコード・サイズ=%d バイトで\u3000\n"},
      {"announce_count_with_leftover", cut_texts.announce_count_with_leftover,
       "カットしたらレコード件数は %d件 と 最後１件のはぎれレコード(%dバイト) になります。\n"},
      {"announce_count", cut_texts.announce_count, "カットしたらレコード件数は %d件になります。\n"},
      {"output_limit_reached", cut_texts.output_limit_reached,
       "出力ファイルがmax100Mぐらい超えたので処理中止\n"},
  };
  for (const TextCase& text : cases) expect_encoded(text);
}

TEST(Texts, RestorerTextsAreTheirCodePage932Encoding) {
  const ToolTexts& t = restorer_texts;
  // Several rows differ only slightly from the cutter's and cannot be copied over: batch_size_line
  // starts with two line feeds instead of one and names no unit after the number, and
  // input_too_large lacks the word for bytes.
  const TextCase cases[] = {
      {"input_open_failed", t.input_open_failed, "入力ファイルがオープンできません\n"},
      {"input_too_large", t.input_too_large,
       "入力ファイルがmax100Mぐらいのサイズを超えてるので処理不可\n"},
      {"output_same_as_input", t.output_same_as_input, "出力ファイルが入力ファイルと同じはダメ\n"},
      {"output_open_failed", t.output_open_failed, "出力ファイルがオープンできません\n"},
      {"record_size_too_small", t.record_size_too_small, "レコード・サイズ %d＜１ 指定はダメ\n"},
      {"record_size_too_large", t.record_size_too_large,
       "レコード・サイズ %d＞９９９９ 指定はダメ\n"},
      {"batch_size_line", t.batch_size_line, "\n\n出力ファイル・サイズは %d になりました。\n"},
      {"batch_done_line", t.batch_done_line, "%s バッチ型処理完了です。\n"},
      {"interactive_start", t.interactive_start, "対話型実行スタート\n"},
      {"input_name_prompt", t.input_name_prompt,
       "入力ファイル名(max100Mぐらいのサイズのファイルまで処理可能) = "},
      {"output_name_prompt", t.output_name_prompt, "出力ファイル名(max100Mぐらいまで出力可) = "},
      {"record_size_prompt", t.record_size_prompt,
       "つなげて戻すにはカットしたときのレコード・サイズが必要です  (1\uFF5E9999まで指定可) = "},
      {"interactive_size_line", t.interactive_size_line,
       "\n\n出力ファイル・サイズは %d になりました。\n"},
      {"interactive_done_line", t.interactive_done_line, "%s 対話型処理完了です。\n"},
  };
  for (const TextCase& text : cases) expect_encoded(text);
  // These three entries must be null in the restorer's table, while the cutter has a text for
  // each. They cannot go through expect_encoded, which fails on null, so they are checked apart
  // from the rows.
  EXPECT_EQ(t.confirm_prompt, nullptr);
  EXPECT_EQ(t.confirm_accepted, nullptr);
  EXPECT_EQ(t.confirm_declined, nullptr);
}

}  // namespace
