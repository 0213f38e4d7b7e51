/*
 * Collects capitalized words by subject and joins them, while compiling, into the one sorted array
 * PROPER_NOUNS. The groups matter only for upkeep: the lookup sees the joined array and cannot
 * tell which group a word came from. proper_nouns.cc builds its hash table and its masks of word
 * lengths from that array, also while compiling, so a word added to a group reaches them with no
 * other edit. A match there is of the whole word, byte for byte, so an inflected form needs its
 * own entry, as Markov and Markovian have. A new group takes effect once it is named in the
 * initializer of PROPER_NOUNS.
 */
#ifndef REFMILL_WRITER_PROPER_NOUNS_TABLE_H_
#define REFMILL_WRITER_PROPER_NOUNS_TABLE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace refmill {

// Proper nouns and adjectives that science titles use, which keep their
// capital in a style that lower-cases titles. Each group is sorted by its
// bytes; the letters beyond ASCII are in UTF-8. Words that are also common
// words are left out, as a capital kept on one is as wrong as a lost one
// (May, March, August, Turkey, Mercury, Bill, Bell, Green, Hall, Born,
// Stark, Killing, Chile, Polish, Welsh, Earth...).

// People in the names of effects, laws, equations, constants and methods of
// physics, astronomy and chemistry (names as the textbooks print them).
inline constexpr std::string_view PHYSICS_NAMES[] = {
    "Abelian",       "Aharonov",   "Altarelli",      "Amp\u00e8re",
    "Anderson",      "Andreev",    "Arrhenius",      "Avogadro",
    "Balmer",        "Bardeen",    "Berezinskii",    "Bethe",
    "Bjorken",       "Bloch",      "Bogoliubov",     "Bohm",
    "Bohr",          "Boltzmann",  "Bose",           "Bragg",
    "Breit",         "Brillouin",  "Brownian",       "Br\u00f8nsted",
    "B\u00fcttiker", "Cabibbo",    "Casimir",        "Chandrasekhar",
    "Cherenkov",     "Chern",      "Compton",        "Condon",
    "Cooper",        "Coulomb",    "Curie",          "Dalitz",
    "Debye",         "Dirac",      "Doppler",        "Drell",
    "Drude",         "Dyson",      "Dzyaloshinskii", "Eddington",
    "Efimov",        "Einstein",   "Fabry",          "Faddeev",
    "Fano",          "Faraday",    "Fermi",          "Feshbach",
    "Feynman",       "Floquet",    "Fock",           "Fokker",
    "Franck",        "Fresnel",    "Friedmann",      "F\u00f6rster",
    "Geiger",        "Ginzburg",   "Glashow",        "Goldstone",
    "Gribov",        "Gutzwiller", "Haldane",        "Hamiltonian",
    "Hanbury",       "Hartree",    "Hawking",        "Heisenberg",
    "Hertzsprung",   "Heusler",    "Higgs",          "Hohenberg",
    "Hubbard",       "Hubble",     "Hund",           "H\u00fcckel",
    "Ising",         "Jahn",       "Josephson",      "Kaluza",
    "Keldysh",       "Kepler",     "Keplerian",      "Kerr",
    "Kibble",        "Kitaev",     "Klein",          "Kobayashi",
    "Kohn",          "Kondo",      "Kosterlitz",     "Kramers",
    "Kronig",        "Kubo",       "Kuiper",         "Lagrangian",
    "Landau",        "Landauer",   "Langevin",       "Langmuir",
    "Larmor",        "Laughlin",   "Lifshitz",       "Lindblad",
    "Lorentz",       "Lorentzian", "Luttinger",      "Lyman",
    "Majorana",      "Mandelstam", "Maskawa",        "Matsubara",
    "Maxwell",       "Maxwellian", "Meissner",       "Mermin",
    "Michaelis",     "Michelson",  "Minkowski",      "Moriya",
    "Mott",          "Mulliken",   "M\u00f6ssbauer", "M\u00f8ller",
    "Nambu",         "Navier",     "Nernst",         "Newtonian",
    "Noether",       "Onsager",    "Oort",           "Paschen",
    "Pauli",         "Pauling",    "Peierls",        "Penning",
    "Penrose",       "Perot",      "Pitaevskii",     "Planck",
    "Polyakov",      "Purcell",    "Rabi",           "Raman",
    "Rashba",        "Rayet",      "Rayleigh",       "Regge",
    "Rutherford",    "Rydberg",    "Schottky",       "Schr\u00f6dinger",
    "Schwarzschild", "Schwinger",  "Seebeck",        "Seyfert",
    "Shockley",      "Slater",     "Sommerfeld",     "Sudakov",
    "Thomson",       "Thouless",   "Twiss",          "Uhlenbeck",
    "Unruh",         "Veneziano",  "Wannier",        "Weinberg",
    "Weyl",          "Wigner",     "Wilczek",        "Witten",
    "Yukawa",        "Zeeman",     "Zener",          "Zumino",
    "Zurek"};

// People in the names of theorems, spaces, functions and methods of
// mathematics, statistics and computing.
inline constexpr std::string_view MATHEMATICS_NAMES[] = {
    "Banach",        "Bayes",       "Bayesian",   "Bernoulli",  "Bessel",
    "Bonferroni",    "Boolean",     "Calabi",     "Carlo",      "Cauchy",
    "Chebyshev",     "Cronbach",    "Dirichlet",  "Durbin",     "Euclidean",
    "Euler",         "Fourier",     "Fredholm",   "Gauss",      "Gaussian",
    "Gibbs",         "Gompertz",    "Granger",    "G\u00f6del", "Hamming",
    "Heckman",       "Hermite",     "Hermitian",  "Hilbert",    "Jacobi",
    "Kalman",        "Kaplan",      "Kolmogorov", "Kruskal",    "K\u00e4hler",
    "Lagrange",      "Laguerre",    "Laplace",    "Laplacian",  "Legendre",
    "Likert",        "Lipschitz",   "Lyapunov",   "Markov",     "Markovian",
    "Monte",         "Nyquist",     "Ornstein",   "Pareto",     "Pearson",
    "Poincar\u00e9", "Poisson",     "Riemann",    "Riemannian", "Shannon",
    "Sobolev",       "Spearman",    "Tukey",      "Turing",     "Wald",
    "Weibull",       "Weierstrass", "Wiener",     "Wilcoxon"};

// People in the names of theories, effects, schools and tests of the social
// sciences and psychology.
inline constexpr std::string_view SOCIAL_SCIENCE_NAMES[] = {
    "Darwin",      "Darwinian", "Downs",   "Durkheim", "Duverger",
    "Freud",       "Freudian",  "Hobbes",  "Keynes",   "Keynesian",
    "Machiavelli", "Marx",      "Marxism", "Marxist",  "Mendelian",
    "Milgram",     "Pavlovian", "Piaget",  "Rawls",    "Stroop",
    "Tocqueville", "Weberian"};

// Continents, oceans, regions and landforms, and their adjectives.
inline constexpr std::string_view REGION_NAMES[] = {
    "Africa",        "African",     "Alps",         "Amazon",    "Amazonian",
    "America",       "American",    "Americas",     "Andean",    "Andes",
    "Antarctic",     "Antarctica",  "Arabian",      "Arctic",    "Asia",
    "Asian",         "Atlantic",    "Australasia",  "Balkan",    "Balkans",
    "Baltic",        "Caribbean",   "Caucasus",     "Eurasia",   "Eurasian",
    "Europe",        "European",    "Himalaya",     "Himalayan", "Iberian",
    "Mediterranean", "Nordic",      "Oceania",      "Pacific",   "Sahara",
    "Saharan",       "Scandinavia", "Scandinavian", "Siberia",   "Siberian"};

// Countries and their adjectives and peoples, from the list of member states
// of the United Nations and of other states and former states.
inline constexpr std::string_view COUNTRY_NAMES[] = {
    "Afghan",      "Afghanistan", "Albania",    "Albanian",    "Algeria",
    "Algerian",    "Argentina",   "Argentine",  "Argentinian", "Armenia",
    "Armenian",    "Australia",   "Australian", "Austria",     "Austrian",
    "Azerbaijan",  "Bangladesh",  "Belarus",    "Belgian",     "Belgium",
    "Bolivia",     "Bolivian",    "Bosnia",     "Bosnian",     "Brazil",
    "Brazilian",   "Britain",     "British",    "Bulgaria",    "Bulgarian",
    "Cambodia",    "Cameroon",    "Canada",     "Canadian",    "Chilean",
    "China",       "Chinese",     "Colombia",   "Colombian",   "Croatia",
    "Croatian",    "Cuba",        "Cuban",      "Cyprus",      "Czech",
    "Danish",      "Denmark",     "Dutch",      "Egypt",       "Egyptian",
    "England",     "Estonia",     "Estonian",   "Ethiopia",    "Ethiopian",
    "Filipino",    "Finland",     "Finnish",    "France",      "Georgia",
    "Georgian",    "German",      "Germany",    "Ghana",       "Greece",
    "Hungarian",   "Hungary",     "Iceland",    "Icelandic",   "India",
    "Indian",      "Indonesia",   "Indonesian", "Iran",        "Iranian",
    "Iraq",        "Iraqi",       "Ireland",    "Irish",       "Israel",
    "Israeli",     "Italian",     "Italy",      "Jamaica",     "Japan",
    "Japanese",    "Jordan",      "Kenya",      "Kenyan",      "Korea",
    "Korean",      "Kosovo",      "Latvia",     "Lebanese",    "Lebanon",
    "Libya",       "Lithuania",   "Lithuanian", "Luxembourg",  "Malaysia",
    "Malaysian",   "Mexican",     "Mexico",     "Moldova",     "Mongolia",
    "Moroccan",    "Morocco",     "Nepal",      "Netherlands", "Nigeria",
    "Nigerian",    "Norway",      "Norwegian",  "Pakistan",    "Pakistani",
    "Palestine",   "Palestinian", "Peru",       "Peruvian",    "Philippines",
    "Portugal",    "Portuguese",  "Prussia",    "Prussian",    "Romania",
    "Romanian",    "Russia",      "Russian",    "Rwanda",      "Scotland",
    "Scottish",    "Serbia",      "Serbian",    "Singapore",   "Slovak",
    "Slovakia",    "Slovenia",    "Slovenian",  "Somalia",     "Soviet",
    "Spain",       "Sudan",       "Sweden",     "Swedish",     "Swiss",
    "Switzerland", "Syria",       "Syrian",     "Taiwan",      "Taiwanese",
    "Tanzania",    "Thailand",    "Tunisia",    "Turkish",     "Uganda",
    "Ukraine",     "Ukrainian",   "Uruguay",    "Venezuela",   "Venezuelan",
    "Vietnam",     "Vietnamese",  "Wales",      "Yemen",       "Yugoslav",
    "Yugoslavia",  "Zambia",      "Zimbabwe"};

// States, provinces and regions within countries, and cities that titles name.
inline constexpr std::string_view PLACE_NAMES[] = {
    "Alabama",     "Alaska",       "Arizona",       "Arkansas",  "Bavaria",
    "Beijing",     "Berlin",       "California",    "Carolina",  "Catalonia",
    "Chicago",     "Colorado",     "Connecticut",   "Dakota",    "Delaware",
    "Flanders",    "Florida",      "Hawaii",        "Idaho",     "Illinois",
    "Indiana",     "Iowa",         "Kansas",        "Kentucky",  "London",
    "Louisiana",   "Maryland",     "Massachusetts", "Michigan",  "Minnesota",
    "Mississippi", "Missouri",     "Montana",       "Moscow",    "Nebraska",
    "Nevada",      "Ohio",         "Oklahoma",      "Ontario",   "Oregon",
    "Paris",       "Pennsylvania", "Quebec",        "Tennessee", "Texas",
    "Tokyo",       "Utah",         "Vermont",       "Virginia",  "Wallonia",
    "Washington",  "Wisconsin",    "Wyoming"};

// Peoples, languages and religions, and their adjectives.
inline constexpr std::string_view PEOPLE_NAMES[] = {
    "Africans", "Americans", "Arab",      "Arabic",       "Arabs",
    "Asians",   "Basque",    "Buddhist",  "Cantonese",    "Catalan",
    "Catholic", "Catholics", "Christian", "Christianity", "Christians",
    "English",  "Europeans", "Flemish",   "French",       "Greek",
    "Hebrew",   "Hindi",     "Hindu",     "Hispanic",     "Hispanics",
    "Islam",    "Islamic",   "Jew",       "Jewish",       "Jews",
    "Kurdish",  "Kurds",     "Latina",    "Latino",       "Latinos",
    "Muslim",   "Muslims",   "Persian",   "Protestant",   "Protestants",
    "Russians", "Spanish",   "Swahili",   "Thai",         "Urdu",
    "Yiddish"};

// Days of the week and the months whose names are no other words.
inline constexpr std::string_view CALENDAR_NAMES[] = {
    "April",  "December", "February", "Friday",   "January",  "July",
    "June",   "Monday",   "November", "October",  "Saturday", "September",
    "Sunday", "Thursday", "Tuesday",  "Wednesday"};

// Institutions, programmes and bodies that titles name.
inline constexpr std::string_view INSTITUTION_NAMES[] = {
    "Bolshevik",   "Brexit",   "Bundestag", "Congress",  "Congressional",
    "Facebook",    "Google",   "Knesset",   "Kremlin",   "Medicaid",
    "Medicare",    "Nazi",     "Nazis",     "Politburo", "Vatican",
    "Westminster", "Wikipedia"};

// Planets, stars, galaxies and spacecraft of astronomy.
inline constexpr std::string_view ASTRONOMY_NAMES[] = {
    "Andromeda", "Cepheid",     "Chandra",    "Cygnus",  "Gaia",    "Herschel",
    "Jovian",    "Jupiter",     "Magellanic", "Martian", "Neptune", "Orion",
    "Pluto",     "Sagittarius", "Saturn",     "Spitzer", "Uranus",  "Venus"};
// The groups in one array, sorted by bytes, for a binary search.
template <std::size_t... N>
consteval auto merge_proper_nouns(const std::string_view (&... groups)[N]) {
  // The bound N of each group is deduced from its array, so the total follows the lists and no
  // count is kept by hand: the calendar, institution and astronomy groups, with 16, 17 and 18
  // words, add 51 to it. The groups come by reference because an array passed by value would decay
  // to a pointer and lose its bound. The sum has no value for an empty pack, so a call without
  // groups does not compile. The elements begin as empty views; one left unfilled would fail the
  // check in proper_nouns.cc that a word is longer than one byte.
  std::array<std::string_view, (N + ...)> all{};
  // Where the next group starts in all. The fold over the comma operator runs its operands from
  // left to right, and each copies before it adds, so a group lands right after the ones before
  // it. For groups of 16, 17 and 18 words the copies start at 0, 16 and 33, and count ends at 51,
  // the size of the array. Adding before copying would leave a gap in front and push the last
  // group past the end, which stops the compilation, since a constant expression may not write
  // outside an array.
  std::size_t count = 0;
  ((std::ranges::copy(groups, all.begin() + count), count += N), ...);
  std::ranges::sort(all);
  // Only views are returned. The characters stay in the string literals, which last as long as the
  // program, so no view dangles when all goes out of scope. As the function is consteval, the
  // copies and the sort are done by the compiler and cost nothing at start-up. The order is then
  // settled for NOUN_TABLE, which refers to a word by its index here plus one. A word added to a
  // group shifts the index of those that sort after it, so an index holds for one build only and
  // must not be stored elsewhere.
  return all;
}

inline constexpr auto PROPER_NOUNS =
    merge_proper_nouns(PHYSICS_NAMES, MATHEMATICS_NAMES, SOCIAL_SCIENCE_NAMES,
                       REGION_NAMES, COUNTRY_NAMES, PLACE_NAMES, PEOPLE_NAMES,
                       CALENDAR_NAMES, INSTITUTION_NAMES, ASTRONOMY_NAMES);

}  // namespace refmill

#endif  // REFMILL_WRITER_PROPER_NOUNS_TABLE_H_
