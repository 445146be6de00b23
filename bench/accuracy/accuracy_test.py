"""The accuracy tool's own logic: cleaning, word extraction, the wrong-layout
keys and the Wilson interval. Needs nothing but Python's standard library."""

import unittest

import corpus
import keys
import measure


class CleaningTest(unittest.TestCase):
    def test_placeholders_are_removed(self):
        cases = [
            ("Usage: %s [OPTION]... %1$s", "Usage: [OPTION]..."),
            ("%lu bytes in %-10.3lld files", "bytes in files"),
            ("%qD is not a %<#pragma%>", "is not a"),
            ("%BUpgrade%b the packages:%n", "Upgrade the packages:"),
            ("Open {file} in ${EDITOR} or $PAGER", "Open in or"),
            ("Press <b>Enter</b> &amp; go", "Press Enter go"),
            ("100% sure", "100% sure"),
        ]
        for raw, clean in cases:
            self.assertEqual(corpus.clean_message(raw), clean, raw)

    def test_mnemonics_are_removed_but_names_kept(self):
        self.assertEqual(corpus.clean_message("_File", "_Файл"), "File")
        self.assertEqual(corpus.clean_message("Фор&мат списка", "&Listing format"), "Формат списка")
        self.assertEqual(corpus.clean_message("Set max_size now", "Задать max_size"), "Set max_size now")
        self.assertEqual(corpus.clean_message("AT&T modem", "модем AT&T"), "AT&T modem")

    def test_words_are_cut_from_punctuation_and_code_is_dropped(self):
        self.assertEqual(corpus.word_of("«Привет!»", "ru"), "Привет")
        self.assertEqual(corpus.word_of("don't,", "en"), "don't")
        self.assertEqual(corpus.word_of("м\u2019ясо.", "uk"), "м'ясо")
        for token, lang in (("file(s)", "en"), ("кто-то", "ru"), ("utf8", "en"), ("объект", "uk"), ("café", "en")):
            self.assertIsNone(corpus.word_of(token, lang), token)

    def test_a_sentence_that_is_mostly_code_gives_no_words(self):
        self.assertEqual(corpus.words_of_sentence("Не удалось открыть файл.", "ru"), ["Не", "удалось", "открыть", "файл"])
        self.assertEqual(corpus.words_of_sentence("x = foo(bar, 2) + baz[3];", "en"), [])

    def test_groff_drops_bold_names_and_keeps_prose(self):
        self.assertEqual(corpus.groff_line(r"Use \fBls\fP to list \fIfiles\fR \- quickly"), "Use  to list files - quickly")
        source = ".TH X 1\n.SH NAME\nfirst line\nsecond line\n.PP\nthird\n.nf\ncode here\n.fi\n"
        self.assertEqual(corpus.man_paragraphs(source), ["first line second line", "third"])

    def test_each_sentence_is_split_once(self):
        self.assertEqual(corpus.sentences_of("One two.  Three\nfour? Five"), ["One two.", "Three four?", "Five"])


class WrongLayoutTest(unittest.TestCase):
    def test_keys_of_a_word_read_in_the_other_layout(self):
        self.assertEqual(keys.typed_in("ru", "en", "Привет"), "Ghbdtn")
        self.assertEqual(keys.typed_in("en", "ru", "hello"), "руддщ")
        self.assertEqual(keys.typed_in("uk", "en", "привіт"), "ghbdsn")
        self.assertEqual(keys.typed_in("uk", "en", "м'ясо"), "v`zcj")
        self.assertEqual(keys.typed_in("en", "uk", "don't"), "вщтєе")
        self.assertEqual(keys.typed_in("ru", "en", "ёжик, Эх"), None)  # the space has no key

    def test_shifted_punctuation_keys(self):
        self.assertEqual(keys.typed_in("ru", "en", "Бюджет"), "<.l;tn")
        self.assertEqual(keys.typed_in("en", "ru", "a?"), "ф,")


class WilsonTest(unittest.TestCase):
    def test_known_intervals(self):
        low, high = measure.wilson(0, 10)
        self.assertEqual(low, 0.0)
        self.assertAlmostEqual(high, 0.27753, places=5)
        low, high = measure.wilson(50, 100)
        self.assertAlmostEqual(low, 0.40383, places=5)
        self.assertAlmostEqual(high, 0.59617, places=5)
        low, high = measure.wilson(10, 10)
        self.assertAlmostEqual(low, 0.72247, places=5)
        self.assertAlmostEqual(high, 1.0)


if __name__ == "__main__":
    unittest.main()
