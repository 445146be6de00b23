"""The three keyboard layouts as the program reads keys, for modelling a word
typed in the wrong layout: the keys that type a word in one layout, and the
text those keys give in another."""

LETTER_KEYS = "qwertyuiopasdfghjklzxcvbnm"
OEM_KEYS = [186, 188, 190, 191, 192, 219, 220, 221, 222]

# Unshifted and shifted character of each OEM key, in the order of OEM_KEYS.
OEM = {
    "en": (";,./`[\\]'", ':<>?~{|}"'),
    "ru": ("жбю.ёх\\ъэ", "ЖБЮ,ЁХ/ЪЭ"),
    "uk": ("жбю.'хґїє", "ЖБЮ,\u20b4ХҐЇЄ"),
}
LETTERS = {
    "en": "qwertyuiopasdfghjklzxcvbnm",
    "ru": "йцукенгшщзфывапролдячсмить",
    "uk": "йцукенгшщзфівапролдячсмить",
}


def layout(name):
    """(lower, upper): key code to character, per shift level."""
    lower, upper = {}, {}
    for key, ch in zip(LETTER_KEYS, LETTERS[name]):
        lower[ord(key.upper())] = ch
        upper[ord(key.upper())] = ch.upper()
    for vk, lo, up in zip(OEM_KEYS, OEM[name][0], OEM[name][1]):
        lower[vk] = lo
        upper[vk] = up
    return lower, upper


LAYOUTS = {name: layout(name) for name in ("en", "ru", "uk")}


def keys_of(name, word):
    """The keys (code, shifted) that type word in the layout, or None when some
    character has no key there. The unshifted level is looked up first."""
    lower, upper = LAYOUTS[name]
    by_lower = {ch: vk for vk, ch in lower.items()}
    by_upper = {ch: vk for vk, ch in upper.items()}
    keys = []
    for ch in word:
        if ch in by_lower:
            keys.append((by_lower[ch], False))
        elif ch in by_upper:
            keys.append((by_upper[ch], True))
        else:
            return None
    return keys


def text_of(name, keys):
    lower, upper = LAYOUTS[name]
    return "".join((upper if shifted else lower)[vk] for vk, shifted in keys)


def typed_in(meant, active, word):
    """What the program sees when the keys of `word` (meant for layout `meant`)
    arrive while `active` is the foreground layout."""
    keys = keys_of(meant, word)
    return None if keys is None else text_of(active, keys)
